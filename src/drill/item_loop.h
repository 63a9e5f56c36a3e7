#pragma once
// The item loop: slot by slot through the bank, three questions per item, until the end marker hands the
// lesson over to the stop; and its shared steps, passing the turn on and the score panel after every item.
#include "lesson/lesson.h"

namespace manyfold {

Stage runItemLoop(Lesson& lesson);

// Called after every wrong category answer and at the end of every item.
void advanceTurn(Lesson& lesson);
// Every student's score, then a wait for any key.
void showItemScores(Lesson& lesson);

}  // namespace manyfold
