// writeScoreFile: the summaries, the name, one reading of the clock, the text, and the safe replacement.
#include "scorefile/write_score_file.h"

#include <sstream>

#include "scorefile/folder_save.h"
#include "scorefile/score_file.h"

namespace manyfold {

std::optional<SaveFailure> writeScoreFile(Lesson& lesson) {
  LessonState& state = lesson.state;
  appendToSummaries(state.roster, state.namesSummary, state.scoresSummary);
  const std::string fileName = scoreFileName(state.roster);
  const ScoreHeader header{fileName, saveStamp(lesson.clock.now()), state.namesSummary, state.scoresSummary};
  std::ostringstream text;
  writeScoreText(text, header, state.itemLog);
  if (auto reason = replaceInFolder(lesson.folder, fileName, text.str())) return SaveFailure{fileName, *reason};
  state.savedSinceStop = true;
  return std::nullopt;
}

}  // namespace manyfold
