// The stop: where the lesson stopped and every student's score, five flashes of "STOP! CALL THE
// TEACHER.", the score file, then the teacher's menu. From its first step the teacher key is blocked, so
// nothing of the stop, the save or the menu can be interrupted by it.
#include "lesson/stop_sequence.h"

#include <cctype>
#include <ostream>
#include <string>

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
void flashCallTheTeacher(ScreenServices& screen) {
  constexpr int kFlashes = 5;
  constexpr int kRow = 20;
  constexpr Ticks kFlashTicks = 500;
  for (int flash = 0; flash < kFlashes; ++flash) {
    screen.printAt(kRow, 1, std::string(kTextColumns, ' '));
    screen.pause(kFlashTicks);
    screen.printAt(kRow, 1, "STOP! CALL THE TEACHER.");
    screen.pause(kFlashTicks);
  }
}

void reportSaveFailure(std::ostream& errors, const SaveFailure& failure) {
  errors << "manyfold: the score file \"" << failure.fileName << "\" was not saved: " << failure.reason << '\n';
}

std::string upperCase(std::string text) {
  for (char& character : text) character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  return text;
}

void showSaveFailure(ScreenServices& screen, const SaveFailure& failure) {
  screen.clearScreen();
  screen.printAt(5, 1, "THE SCORES WERE NOT SAVED.");
  screen.printAt(8, 1, "FILE: " + failure.fileName);
  screen.printAt(10, 1, "REASON:");
  screen.printText(upperCase(failure.reason));
  screen.printAt(14, 1, "THE LESSON IS KEPT. TO TRY AGAIN,");
  screen.printText("CHOOSE 4. SAVE SCORES IN THE MENU.");
  screen.printAt(21, 1, "PRESS ANY KEY FOR THE TEACHER'S MENU.");
  screen.waitForKey();
}
}  // namespace

std::optional<SaveFailure> saveLesson(Lesson& lesson) {
  LessonState& state = lesson.state;
  auto failure = writeScoreFile(state.roster, state.itemLog, state.summaries, lesson.clock, lesson.folder);
  if (!failure) state.savedSinceStop = true;
  return failure;
}

void saveScores(Lesson& lesson) {
  const auto failure = saveLesson(lesson);
  if (!failure) return;
  reportSaveFailure(lesson.errors, *failure);
  showSaveFailure(lesson.screen, *failure);
}

Stage stopSequence(Lesson& lesson) {
  lesson.screen.blockTeacherKey();
  lesson.state.savedSinceStop = false;  // the lesson as it stands at this stop is not in the file yet
  showWhereItStopped(lesson.screen, lesson.state);
  flashCallTheTeacher(lesson.screen);
  saveScores(lesson);
  return Stage::TeacherMenu;
}

bool saveBeforeClosing(Lesson& lesson) {
  if (lesson.state.savedSinceStop) return true;
  const auto failure = saveLesson(lesson);
  if (failure) reportSaveFailure(lesson.errors, *failure);
  return !failure;
}

}  // namespace manyfold
