#include "frontends/scripted/scripted_lesson.h"

namespace manyfold {

std::optional<std::string> MemoryFolder::replaceFile(const std::string& name, std::string_view bytes) {
  if (failure) return failure;
  files[name] = std::string(bytes);
  return std::nullopt;
}

std::optional<LessonEnd> ScriptedLesson::run() {
  try {
    return runLesson(lesson);
  } catch (const ScriptFinished&) {
    return std::nullopt;
  }
}

std::string ScriptedLesson::textAt(int rowNumber, int column) const {
  std::string text = row(rowNumber).substr(column - 1);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace manyfold
