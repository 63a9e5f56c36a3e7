// The stage loop. A teacher-key press served at any polling point abandons the stage that was running and
// enters the stop; a request to close saves what is unsaved and ends the program.
#include "lesson/lesson.h"

namespace manyfold {

namespace {
Stage runStage(Lesson& lesson, Stage stage) {
  switch (stage) {
    case Stage::StartUp: return startUp(lesson);
    case Stage::SignIn: return signIn(lesson);
    case Stage::ItemLoop: return runItemLoop(lesson);
    case Stage::StopSequence: return stopSequence(lesson);
    case Stage::TeacherMenu: return teacherMenu(lesson);
    case Stage::ReturnToSystem:
    case Stage::ProgramMenu: break;
  }
  return stage;
}
}  // namespace

LessonEnd runLesson(Lesson& lesson) {
  Stage stage = Stage::StartUp;
  while (stage != Stage::ReturnToSystem && stage != Stage::ProgramMenu) {
    try {
      stage = runStage(lesson, stage);
    } catch (const LessonInterrupt& interrupt) {
      if (interrupt.reason == LessonInterrupt::Reason::CloseRequest) {
        return saveBeforeClosing(lesson) ? LessonEnd::ReturnToSystem : LessonEnd::ClosedUnsaved;
      }
      stage = Stage::StopSequence;
    }
  }
  return stage == Stage::ProgramMenu ? LessonEnd::ProgramMenu : LessonEnd::ReturnToSystem;
}

}  // namespace manyfold
