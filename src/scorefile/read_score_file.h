#pragma once
// Reading a score file back, the writer's twin: any bytes in, the file's records or the reason they are not
// a score file out. Files that were copied or edited on the way are read too: lines may end in LF alone,
// and the last line end may be missing.
#include <cstddef>
#include <string_view>
#include <vector>

#include "bank/item_bank.h"
#include "scorefile/score_records.h"

namespace manyfold {

// Larger files are not score files: even a lesson of many wrong answers stays far below this.
inline constexpr std::size_t kScoreFileByteLimit = std::size_t{1024} * 1024;

// The lines of `bytes` without their ends (CR LF or LF); a last line without an end is a line too.
std::vector<std::string_view> scoreFileLines(std::string_view bytes);

// The records of the score file `bytes`, its items read with the lesson's `bank`, or why it is not one.
ReadResult<ScoreFileRecords> parseScoreFile(std::string_view bytes, const ItemBank& bank);

}  // namespace manyfold
