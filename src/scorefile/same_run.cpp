// Both files read with the header reader, then the prefix rule over the summaries and every log line.
#include "scorefile/same_run.h"

#include <optional>
#include <vector>

#include "scorefile/read_score_file.h"
#include "scorefile/read_score_header.h"

namespace manyfold {

namespace {

struct ReadSave {
  ScoreFileHeader header;
  std::vector<std::string_view> lines;
};

std::optional<ReadSave> readSave(std::string_view bytes) {
  if (bytes.size() > kScoreFileByteLimit) return std::nullopt;
  std::vector<std::string_view> lines = scoreFileLines(bytes);
  if (lines.empty()) return std::nullopt;
  ReadResult<ScoreFileHeader> header = parseHeaderLine(lines[0]);
  if (!header.value) return std::nullopt;
  return ReadSave{std::move(*header.value), std::move(lines)};
}

std::string_view lineOf(const ReadSave& save, std::size_t index) {
  return index < save.lines.size() ? save.lines[index] : std::string_view{};
}

// Whether `later`'s summaries hold `earlier`'s. Of two saves known to be of one run (the same run id), a file
// of one save may be the closing save of a lesson that a reload of its page resumed: the resumed lesson goes
// on from before that save, so its saves hold the same student's one group with a later score instead of the
// closing save's. Only the run id tells such a pair from two runs of one save each.
bool summariesExtend(const ScoreFileHeader& later, const ScoreFileHeader& earlier, bool knownOneRun) {
  if (knownOneRun && earlier.scores.size() == 1) return true;
  return later.namesSummary.starts_with(earlier.namesSummary) && later.scoresSummary.starts_with(earlier.scoresSummary);
}

// Whether `later` is `earlier` with only more appended: to both summaries and to the ends of log lines.
bool extends(const ReadSave& later, const ReadSave& earlier, bool knownOneRun) {
  if (!summariesExtend(later.header, earlier.header, knownOneRun)) return false;
  for (std::size_t index = 1; index < earlier.lines.size(); ++index) {
    if (!lineOf(later, index).starts_with(earlier.lines[index])) return false;
  }
  return true;
}

}  // namespace

bool isRunId(std::string_view text) {
  return text.size() == kRunIdLength && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

RunRelation relateSaves(std::string_view firstRun, std::string_view firstBytes, std::string_view secondRun,
                        std::string_view secondBytes) {
  const bool bothKnown = !firstRun.empty() && !secondRun.empty();
  if (bothKnown && firstRun != secondRun) return RunRelation::OtherRuns;
  const std::optional<ReadSave> first = readSave(firstBytes);
  const std::optional<ReadSave> second = readSave(secondBytes);
  if (!first || !second) return RunRelation::OtherRuns;
  if (extends(*first, *second, bothKnown)) return RunRelation::FirstHoldsSecond;
  if (extends(*second, *first, bothKnown)) return RunRelation::SecondHoldsFirst;
  return RunRelation::OtherRuns;
}

}  // namespace manyfold
