#pragma once
// The stage loop: it runs the lesson's stages, from start-up on, until the teacher ends the program. It sits
// above lesson/ and drill/, the two folders whose stages it calls.
#include "lesson/lesson.h"

namespace manyfold {

LessonEnd runLesson(Lesson& lesson);

}  // namespace manyfold
