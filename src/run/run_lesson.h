#pragma once
// The stage loop: it runs the lesson's stages, from start-up on, until the teacher ends the program. It sits
// above lesson/ and drill/, the two folders whose stages it calls.
#include "lesson/lesson.h"

namespace manyfold {

// `first` is start-up, or `Stage::Resume` for a lesson whose state was resumed from its closing save.
LessonEnd runLesson(Lesson& lesson, Stage first = Stage::StartUp);

}  // namespace manyfold
