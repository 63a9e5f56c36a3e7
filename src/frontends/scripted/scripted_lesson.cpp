/*
 * Runs the lesson and turns the script's normal end into an empty result, while ScriptStuck
 * reaches the caller.
 */
#include "frontends/scripted/scripted_lesson.h"

namespace manyfold {

std::optional<LessonEnd> ScriptedLesson::run(Stage first) {
  try {
    return runLesson(lesson, first);
  } catch (const ScriptFinished&) {
    return std::nullopt;
  }
}

std::string ScriptedLesson::textAt(int rowNumber, int column) const { return textFrom(row(rowNumber), column); }

}  // namespace manyfold
