// writeScoreFile: the summaries, the name, one reading of the clock, the text, and the safe replacement.
#include "scorefile/write_score_file.h"

#include <sstream>
#include <utility>

#include "scorefile/folder_save.h"

namespace manyfold {

std::optional<SaveFailure> writeScoreFile(const Roster& roster, const ItemLog& itemLog, ScoreSummaries& summaries,
                                          WallClock& clock, ScoreFolder& folder) {
  ScoreSummaries grown = summaries;
  appendToSummaries(roster, grown);
  const std::string fileName = scoreFileName(roster);
  const ScoreHeader header{fileName, saveStamp(clock.now()), grown};
  std::ostringstream text;
  writeScoreText(text, header, itemLog);
  if (auto reason = replaceInFolder(folder, fileName, text.str())) return SaveFailure{fileName, folder.path(), *reason};
  summaries = std::move(grown);
  return std::nullopt;
}

}  // namespace manyfold
