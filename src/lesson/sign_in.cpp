// Sign-in: the roster's one student types a login name and a class section, reads the instructions and
// picks the marker's speed. A typed text goes into the roster before it is tested, so a stop asked for while
// it was typed finds it there as typed.
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "lesson/lesson.h"

namespace manyfold {

namespace {

void askLoginName(ScreenServices& screen, StudentEntry& entry) {
  while (true) {
    screen.clearScreen();
    screen.printAt(10, 2, "WRITE YOUR LOGIN NAME, PLEASE.");
    screen.printText("");
    screen.printText("FOR EXAMPLE: BRENAX.03 ");
    entry.loginName = screen.inputLine("");
    screen.pollingPoint();  // a teacher key pressed while typing stops here: the name stored, not yet tested
    if (!entry.loginName.empty()) break;
    screen.beep();
  }
  if (entry.loginName.size() > kLoginNameLength) entry.loginName.resize(kLoginNameLength);
}

bool isListedClassSection(std::string_view section) {
  // std::find, not std::ranges::find: the browser build's standard library (emscripten's) has no ranges algorithms.
  return std::find(kClassSections.begin(), kClassSections.end(), section) != kClassSections.end();
}

// An empty or unlisted section is asked for again without a word or a bell.
void askClassSection(ScreenServices& screen, StudentEntry& entry) {
  while (true) {
    screen.clearScreen();
    screen.printAt(10, 1, "WRITE YOUR CLASS SECTION, PLEASE");
    screen.printText("(OPA, OPB ...)");
    entry.classSection = screen.inputLine("");
    screen.pollingPoint();  // as for the login name: stored, not yet tested
    if (isListedClassSection(entry.classSection)) return;
  }
}

// The two long lines wrap at column 40 where their blanks put the break.
void showInstructions(ScreenServices& screen, const Roster& roster) {
  screen.clearScreen();
  for (int number = 1; number <= roster.studentCount; ++number) screen.printText(roster.entry(number).loginName);
  screen.printAt(5, 1, "IN THIS LESSON LOOK AT THE WORD.");
  screen.printAt(7, 1, "CHOOSE THE CORRECT PLURAL SPELLING.");
  screen.printAt(9, 1, "THEN CHOOSE THE CORRECT PRONUNCIATION   OF THE PLURAL.");
  screen.printAt(12, 1, "WRITE THE CORRECT WORD TO COMPLETE THE  SENTENCE.");
  screen.printAt(21, 2, "PRESS C TO CONTINUE.");
  screen.waitForCharacter('C');
}

int chooseSpeed(ScreenServices& screen, SlowestSpeed slowest) {
  while (true) {
    screen.clearScreen();
    screen.printText("PLEASE CHOOSE YOUR SPEED: ");
    screen.printText("");
    screen.printText("1. SLOW");
    screen.printText("");
    screen.printText("2. MEDIUM");
    screen.printText("");
    screen.printText("3. FAST");
    const double speed = screen.inputNumber("");
    screen.pollingPoint();
    if (const auto dwellCount = dwellCountForSpeed(speed, slowest)) return *dwellCount;
  }
}

}  // namespace

// Medium is not the midpoint of the other two. The extra-slow accommodation leaves the speed screen as it is
// and makes its slow speed twice as slow.
std::optional<int> dwellCountForSpeed(double speed, SlowestSpeed slowest) {
  if (speed == 1) return slowest == SlowestSpeed::ExtraSlow ? 2 * kSlowDwellCount : kSlowDwellCount;
  if (speed == 2) return 25000;
  if (speed == 3) return 20000;
  return std::nullopt;
}

Stage signIn(Lesson& lesson) {
  ScreenServices& screen = lesson.screen;
  Roster& roster = lesson.state.roster;
  screen.clearScreen();
  roster.studentCount = 1;
  for (int number = 1; number <= roster.studentCount; ++number) {
    askLoginName(screen, roster.entry(number));
    askClassSection(screen, roster.entry(number));
  }
  showInstructions(screen, roster);
  lesson.state.dwellCount = chooseSpeed(screen, lesson.accommodations.slowest);
  return Stage::ItemLoop;
}

}  // namespace manyfold
