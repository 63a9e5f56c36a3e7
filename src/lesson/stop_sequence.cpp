#include "lesson/lesson.h"

namespace manyfold {

Stage stopSequence(Lesson& lesson) {
  lesson.screen.blockTeacherKey();
  return Stage::TeacherMenu;
}

Stage teacherMenu(Lesson&) { return Stage::ReturnToSystem; }

void saveBeforeClosing(Lesson&) {}

}  // namespace manyfold
