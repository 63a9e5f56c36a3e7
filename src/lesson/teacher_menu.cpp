// The teacher's menu: end the program, hand over to the program menu, start again from the very
// beginning, or save the scores again. Any other answer, the empty line included, shows the menu again.
#include "lesson/teacher_menu.h"

#include <string>

#include "lesson/failure_screen.h"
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

// The second asking comes on row 23, one empty row below the choice, with the menu still shown above it.
bool confirmedUnsaved(ScreenServices& screen, const std::string& choice) {
  screen.locate(23, 1);
  return screen.inputLine(notSavedPrompt(choice)) == choice;
}

// The program menu is looked for while the screen can still say that it is not there.
HandOver goToProgramMenu(Lesson& lesson) {
  const FoundProgram programMenu = lesson.programs.find(kProgramMenuName);
  if (!programMenu.file.empty()) return LessonEnd::ProgramMenu;
  lesson.errors.report(std::string("manyfold: cannot start the program menu ") + kProgramMenuName + ": " +
                       programMenu.failure);
  showFailure(lesson.screen, {.headline = "THE PROGRAM MENU CANNOT BE STARTED.",
                              .facts = {std::string("PROGRAM: ") + kProgramMenuName},
                              .reason = programMenu.failure,
                              .advice = {},
                              .keyPrompt = "PRESS ANY KEY TO END THE PROGRAM."});
  return LessonEnd::FailureReported;
}
}  // namespace

bool leavesTheLesson(std::string_view choice) { return choice == "1" || choice == "2" || choice == "3"; }

std::string notSavedPrompt(std::string_view choice) {
  return "SCORES NOT SAVED. TYPE " + std::string(choice) + " AGAIN";
}

HandOver teacherMenu(Lesson& lesson) {
  showMenu(lesson.screen);
  const std::string choice = lesson.screen.inputLine("YOUR CHOICE: ");
  const bool unsaved = !lesson.state.savedSinceStop;
  if (unsaved && leavesTheLesson(choice)) {
    if (!confirmedUnsaved(lesson.screen, choice)) return Stage::TeacherMenu;
    if (choice != "3") lesson.errors.report("manyfold: the lesson ended with its scores not saved");
  }
  if (choice == "1") return unsaved ? LessonEnd::FailureReported : LessonEnd::ReturnToSystem;
  if (choice == "2") return goToProgramMenu(lesson);
  if (choice == "3") return Stage::StartUp;  // start-up replaces the whole state and clears the teacher key
  if (choice == "4") saveScores(lesson);
  return Stage::TeacherMenu;
}

}  // namespace manyfold
