// Start-up and the title screen: every run, the first and each restart, begins here from a fresh state,
// asks for caps lock, shows the framed title and waits for "S".
#include "lesson/lesson.h"

namespace manyfold {

namespace {
void showCapsLockNotice(ScreenServices& screen) {
  screen.clearScreen();
  // Too long for what is left of row 10, the notice starts on row 11 at column 1.
  screen.printAt(10, 10, "CAPS LOCK ON, THEN PRESS ANY KEY.");
  screen.pause(500);
  screen.waitForKey();  // any key, lower case and keys without a character included
}

void showTitle(ScreenServices& screen) {
  screen.clearScreen();
  screen.printAt(1, 1, "VERSION 2.0 - THE MANYFOLD TEAM, 2026");
  screen.printAt(5, 11, "MANYFOLD");
  screen.printAt(7, 11, "BY THE MANYFOLD TEAM");
  // From the centre: up to (160, 60), left to (60, 60), then the frame from (60, 20) to (260, 60).
  screen.drawPath("C1");
  screen.drawPath("BU40 BL100 U40 R200 D40 L200");
  screen.printAt(21, 2, "PRESS S TO START THE LESSON");
  screen.waitForCharacter('S');
}
}  // namespace

// The stop is the teacher key's only handler, so arming the key is all it takes; the screen has no key-label
// row to hide, and that step of the start-up order is left with its polling point alone.
Stage startUp(Lesson& lesson) {
  lesson.state = LessonState{};
  noteLessonStarted(lesson);
  ScreenServices& screen = lesson.screen;
  screen.clearTeacherKey();
  screen.pollingPoint();
  screen.armTeacherKey();
  screen.setGraphicsMode();
  lesson.state.summaries.scoresSummary = std::string(40, ' ');
  loadItemBank(lesson.state.bank);
  showCapsLockNotice(screen);
  showTitle(screen);
  return Stage::SignIn;
}

}  // namespace manyfold
