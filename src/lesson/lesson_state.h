#pragma once
// Everything a run of the lesson keeps, in one value: start-up replaces it with a fresh one, so a restart
// cannot keep anything of the run before by accident.
#include "bank/item_bank.h"
#include "bank/records.h"
#include "scorefile/score_file.h"

namespace manyfold {

struct LessonState {
  ItemBank bank;
  Roster roster;
  ItemLog itemLog;
  int turnIndex = 0;
  int currentItem = 0;  // 0 before the first item, 81 after the end of the bank
  int dwellCount = 0;   // ticks per marker position and per row of the rising word
  ScoreSummaries summaries;
  // Whether the score file holds the lesson as it stands since its last stop; closing the program saves
  // first when it does not.
  bool savedSinceStop = false;
};

}  // namespace manyfold
