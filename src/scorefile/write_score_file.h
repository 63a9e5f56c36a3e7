#pragma once
// One save of a lesson's score file, as the stop and "4. SAVE SCORES" make it: both summaries grow by the
// roster's groups, the file is named afresh, the clock is read once, and the file replaces the one before.
#include <optional>
#include <string>

#include "bank/records.h"
#include "scorefile/score_file.h"
#include "seams/score_folder.h"
#include "seams/wall_clock.h"

namespace manyfold {

// A save that did not happen: the file it was for, the folder it was to go into, and why, in words a teacher
// can act on.
struct SaveFailure {
  std::string fileName;
  std::string folder;
  std::string reason;
  friend bool operator==(const SaveFailure&, const SaveFailure&) = default;
};

// One save's outcome: the name the file went under, why that is not the usual name (empty when it is),
// or the failure.
struct SaveResult {
  std::optional<SaveFailure> failure;
  std::string savedAs;
  std::string note;
};

// Writes the score file of the roster and the log lines into the folder, beside (never over) another
// student's file of the same name. The summaries grow only when the save happened, so a retry after a
// failure writes them as one save would.
SaveResult writeScoreFile(const Roster& roster, const ItemLog& itemLog, ScoreSummaries& summaries, WallClock& clock,
                          ScoreFolder& folder);

}  // namespace manyfold
