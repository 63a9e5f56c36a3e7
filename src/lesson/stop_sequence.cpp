// The stop: where the lesson stopped and every student's score, five flashes of "STOP! CALL THE
// TEACHER.", the score file (with a screen of its own when it failed or had to take another name), then the
// teacher's menu. From its first step the teacher key is blocked, so nothing of the stop, the save or the
// menu can be interrupted by it.
#include "lesson/stop_sequence.h"

#include <string>

#include "lesson/failure_screen.h"
#include "lesson/flash.h"

namespace manyfold {

namespace {
void showWhereItStopped(ScreenServices& screen, const LessonState& state) {
  screen.clearScreen();
  screen.printAt(9, 1, "STOPPED AT QUESTION ", Newline::No);
  screen.printNumber(state.currentItem);
  screen.printText("");  // row 10 stays empty
  for (int number = 1; number <= state.roster.studentCount; ++number) {
    const StudentEntry& entry = state.roster.entry(number);
    screen.printText(entry.loginName, Newline::No);
    screen.printText("     SCORE: ", Newline::No);
    screen.printNumber(entry.score);
  }
}

// Each flash shows row 20 blank and then the message, 500 ticks each; the message stays after the last.
void flashCallTheTeacher(Lesson& lesson) {
  const std::string blankRow(kTextColumns, ' ');
  showFlash(lesson, {.row = 20,
                     .column = 1,
                     .text = "STOP! CALL THE TEACHER.",
                     .blank = blankRow,
                     .starts = Flash::Starts::Blank,
                     .count = 5,
                     .stateTicks = 500});
}

void reportSaveFailure(ErrorReport& errors, const SaveFailure& failure) {
  errors.report("manyfold: the score file \"" + failure.fileName + "\" was not saved in the folder " + failure.folder +
                ": " + failure.reason);
}

// "FOLDER: " and the path on rows 8 and 9.
constexpr std::size_t kFolderCells = 2 * kTextColumns - 8;

void reportOtherName(ErrorReport& errors, const std::string& folder, const SaveResult& save) {
  errors.report("manyfold: the score file was saved as \"" + save.savedAs + "\" in the folder " + folder + ": " +
                save.note);
}

void showOtherName(ScreenServices& screen, const std::string& folder, const SaveResult& save) {
  showFailure(screen, {.headline = "THE SCORES WERE SAVED UNDER A NEW NAME.",
                       .facts = {"FILE: " + save.savedAs, "FOLDER: " + fittedText(folder, kFolderCells)},
                       .reason = save.note,
                       .advice = {"THE REPORT READS THE STUDENT'S NAME", "FROM INSIDE THE FILE."},
                       .keyPrompt = "PRESS ANY KEY FOR THE TEACHER'S MENU."});
}

void showSaveFailure(ScreenServices& screen, const SaveFailure& failure) {
  showFailure(screen, {.headline = "THE SCORES WERE NOT SAVED.",
                       .facts = {"FILE: " + failure.fileName, "FOLDER: " + fittedText(failure.folder, kFolderCells)},
                       .reason = failure.reason,
                       .advice = {"THE LESSON IS KEPT. TO TRY AGAIN,", "CHOOSE 4. SAVE SCORES IN THE MENU."},
                       .keyPrompt = "PRESS ANY KEY FOR THE TEACHER'S MENU."});
}
}  // namespace

SaveResult saveLesson(Lesson& lesson) {
  LessonState& state = lesson.state;
  SaveResult save = writeScoreFile(state.roster, state.itemLog, state.summaries, lesson.clock, lesson.folder);
  if (!save.failure) state.savedSinceStop = true;
  return save;
}

void saveScores(Lesson& lesson) {
  const SaveResult save = saveLesson(lesson);
  if (save.failure) {
    reportSaveFailure(lesson.errors, *save.failure);
    showSaveFailure(lesson.screen, *save.failure);
  } else if (!save.note.empty()) {
    reportOtherName(lesson.errors, lesson.folder.path(), save);
    showOtherName(lesson.screen, lesson.folder.path(), save);
  }
}

Stage stopSequence(Lesson& lesson) {
  lesson.screen.blockTeacherKey();
  lesson.state.savedSinceStop = false;  // the lesson as it stands at this stop is not in the file yet
  noteLessonStopped(lesson);
  showWhereItStopped(lesson.screen, lesson.state);
  flashCallTheTeacher(lesson);
  saveScores(lesson);
  return Stage::TeacherMenu;
}

bool saveBeforeClosing(Lesson& lesson) {
  if (lesson.state.savedSinceStop) return true;
  const SaveResult save = saveLesson(lesson);
  if (save.failure) reportSaveFailure(lesson.errors, *save.failure);
  if (!save.failure && !save.note.empty()) reportOtherName(lesson.errors, lesson.folder.path(), save);
  return !save.failure;
}

}  // namespace manyfold
