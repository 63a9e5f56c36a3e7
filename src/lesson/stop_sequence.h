#pragma once
// The save that the stop and "4. SAVE SCORES" share: when the score file cannot be written, the teacher is
// told why on a screen of its own and on the error stream, and the lesson stays in memory for another try.
#include "lesson/lesson.h"

namespace manyfold {

void saveScores(Lesson& lesson);

}  // namespace manyfold
