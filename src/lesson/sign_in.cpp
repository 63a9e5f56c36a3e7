#include "lesson/lesson.h"

namespace manyfold {

Stage signIn(Lesson&) { return Stage::ReturnToSystem; }

}  // namespace manyfold
