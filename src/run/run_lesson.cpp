// The stage loop. A teacher-key press served at any polling point abandons the stage that was running and
// enters the stop; a request to close saves what is unsaved and ends the program.
#include "run/run_lesson.h"

#include "drill/item_loop.h"
#include "lesson/resume.h"
#include "lesson/stop_sequence.h"

namespace manyfold {

namespace {
HandOver runStage(Lesson& lesson, Stage stage) {
  switch (stage) {
    case Stage::StartUp: return startUp(lesson);
    case Stage::SignIn: return signIn(lesson);
    case Stage::ItemLoop: return runItemLoop(lesson);
    case Stage::StopSequence: return stopSequence(lesson);
    case Stage::TeacherMenu: return teacherMenu(lesson);
    case Stage::Resume: return resumeLesson(lesson);
  }
  return stage;
}
}  // namespace

LessonEnd runLesson(Lesson& lesson, Stage first) {
  HandOver next = first;
  while (const Stage* stage = std::get_if<Stage>(&next)) {
    try {
      next = runStage(lesson, *stage);
    } catch (const LessonInterrupt& interrupt) {
      if (interrupt.reason == LessonInterrupt::Reason::CloseRequest) {
        return saveBeforeClosing(lesson) ? LessonEnd::ReturnToSystem : LessonEnd::FailureReported;
      }
      next = Stage::StopSequence;
    }
  }
  return std::get<LessonEnd>(next);
}

}  // namespace manyfold
