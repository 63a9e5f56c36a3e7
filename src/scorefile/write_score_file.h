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

// Writes the score file of the roster and the log lines into the folder. The summaries grow only when the
// save happened, so a retry after a failure writes them as one save would.
std::optional<SaveFailure> writeScoreFile(const Roster& roster, const ItemLog& itemLog, ScoreSummaries& summaries,
                                          WallClock& clock, ScoreFolder& folder);

}  // namespace manyfold
