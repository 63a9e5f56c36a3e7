#pragma once
// The item loop's shared steps: passing the turn on, and the score panel at the end of every item.
// `runItemLoop` itself is a stage of the lesson (lesson/lesson.h).
#include "lesson/lesson.h"

namespace manyfold {

// Called after every wrong category answer and at the end of every item.
void advanceTurn(Lesson& lesson);
// Every student's score, then a wait for any key.
void showItemScores(Lesson& lesson);

}  // namespace manyfold
