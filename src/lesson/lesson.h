#pragma once
// The lesson as a chain of stages: start-up, sign-in, the item loop, the stop and the teacher's menu. Each
// stage returns the one it hands over to, so the stack never grows however often the teacher restarts.
#include <iosfwd>
#include <string>

#include "lesson/lesson_state.h"
#include "screen/screen_services.h"
#include "scorefile/seams.h"

namespace manyfold {

// What the program is given to work with: the screen services over a front end, and the seams of the score file.
struct Lesson {
  ScreenServices& screen;
  WallClock& clock;
  ScoreFolder& folder;
  std::ostream& errors;  // where a failure is also reported, besides the screen
  LessonState state;
};

enum class Stage { StartUp, SignIn, ItemLoop, StopSequence, TeacherMenu, ReturnToSystem, ProgramMenu };

// How the lesson ended: back to the operating system, replaced by the program menu, or closed with a score
// file that could not be saved (the report is on the error stream).
enum class LessonEnd { ReturnToSystem, ProgramMenu, ClosedUnsaved };

inline constexpr const char* kProgramMenuName = "VORNEXA";

// Runs the stages from start-up until the teacher ends the program.
LessonEnd runLesson(Lesson& lesson);

Stage startUp(Lesson& lesson);
Stage signIn(Lesson& lesson);
Stage runItemLoop(Lesson& lesson);
Stage stopSequence(Lesson& lesson);
Stage teacherMenu(Lesson& lesson);
// Closing the program: the score file is written as a stop would write it, unless it is saved already.
// False when that save failed.
bool saveBeforeClosing(Lesson& lesson);

}  // namespace manyfold
