// writeScoreFile: the summaries, the name, one reading of the clock, the text, and the save beside other
// students' files.
#include "scorefile/write_score_file.h"

#include <sstream>
#include <utility>

#include "scorefile/lesson_save.h"

namespace manyfold {

SaveResult writeScoreFile(const Roster& roster, const ItemLog& itemLog, ScoreSummaries& summaries, WallClock& clock,
                          ScoreFolder& folder) {
  ScoreSummaries grown = summaries;
  appendToSummaries(roster, grown);
  const std::string fileName = scoreFileName(roster);
  const ScoreHeader header{fileName, saveStamp(clock.now()), grown};
  std::ostringstream text;
  writeScoreText(text, header, itemLog);
  const StudentEntry& first = roster.entry(1);
  LessonSave save = saveLessonFile(folder, text.str(), {first.loginName, first.classSection});
  if (!save.status) return {SaveFailure{save.name, folder.path(), save.status.message()}, save.name, save.note};
  summaries = std::move(grown);
  return {std::nullopt, std::move(save.name), std::move(save.note)};
}

}  // namespace manyfold
