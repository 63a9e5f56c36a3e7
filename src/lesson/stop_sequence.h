#pragma once
// Saving the lesson, as the stop, "4. SAVE SCORES" and closing the program do it. When the score file cannot
// be written, the teacher is told why on a screen of its own and on the error stream, and the lesson stays in
// memory for another try.
#include <optional>

#include "lesson/lesson.h"
#include "scorefile/write_score_file.h"

namespace manyfold {

// Writes the score file of the lesson as it stands; on success the lesson counts as saved since its stop.
SaveResult saveLesson(Lesson& lesson);
// saveLesson, with the failure, or the other name that the file had to take, shown and reported.
void saveScores(Lesson& lesson);
// Closing the program: the score file is written as a stop would write it, unless it is saved already.
// False when that save failed; there is no screen left to show it on, so the error stream alone gets it.
bool saveBeforeClosing(Lesson& lesson);

}  // namespace manyfold
