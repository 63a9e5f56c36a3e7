// The teacher's menu: end the program, hand over to the program menu, start again from the very
// beginning, or save the scores again. Any other answer, the empty line included, shows the menu again.
#include <string>

#include "lesson/stop_sequence.h"

namespace manyfold {

namespace {
void showMenu(ScreenServices& screen) {
  screen.clearScreen();
  screen.printAt(5, 1, "TEACHER'S MENU");
  screen.printAt(12, 1, "1. RETURN TO DOS");
  screen.printAt(14, 1, "2. GO TO PROGRAM MENU");
  screen.printAt(16, 1, "3. RUN THIS PROGRAM AGAIN");
  screen.printAt(18, 1, "4. SAVE SCORES");
  screen.printText("");  // rows 19 and 20 stay empty: the prompt comes on row 21
  screen.printText("");
}
}  // namespace

HandOver teacherMenu(Lesson& lesson) {
  showMenu(lesson.screen);
  const std::string choice = lesson.screen.inputLine("YOUR CHOICE: ");
  if (choice == "1") return LessonEnd::ReturnToSystem;
  if (choice == "2") return LessonEnd::ProgramMenu;
  if (choice == "3") return Stage::StartUp;  // start-up replaces the whole state and clears the teacher key
  if (choice == "4") saveScores(lesson);
  return Stage::TeacherMenu;
}

}  // namespace manyfold
