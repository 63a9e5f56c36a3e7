#include "lesson/lesson.h"

namespace manyfold {

Stage runItemLoop(Lesson&) { return Stage::StopSequence; }

}  // namespace manyfold
