// writeScoreFile: the summaries, the name, one reading of the clock, the text, and the safe replacement.
#include "scorefile/write_score_file.h"

#include <sstream>
#include <utility>

#include "scorefile/folder_save.h"
#include "scorefile/score_file.h"

namespace manyfold {

std::optional<SaveFailure> writeScoreFile(Lesson& lesson) {
  LessonState& state = lesson.state;
  // The summaries grow only with a save that happened, so a retry after a failure writes them as one save would.
  std::string namesSummary = state.namesSummary;
  std::string scoresSummary = state.scoresSummary;
  appendToSummaries(state.roster, namesSummary, scoresSummary);
  const std::string fileName = scoreFileName(state.roster);
  const ScoreHeader header{fileName, saveStamp(lesson.clock.now()), namesSummary, scoresSummary};
  std::ostringstream text;
  writeScoreText(text, header, state.itemLog);
  if (auto reason = replaceInFolder(lesson.folder, fileName, text.str())) return SaveFailure{fileName, *reason};
  state.namesSummary = std::move(namesSummary);
  state.scoresSummary = std::move(scoresSummary);
  state.savedSinceStop = true;
  return std::nullopt;
}

}  // namespace manyfold
