#pragma once
// Reading the header line back: the file name, the date and the time at their fixed columns, then the two
// summaries, which are told apart by what every save adds to them.
#include <string_view>

#include "scorefile/score_records.h"

namespace manyfold {

// The header's fields, or why the line is not a score file's header. Every save adds the same student to
// both summaries, so the names summary is the student's login name and class section once per save and the
// scores summary 40 spaces and one group per save. Where a typed name makes that reading ambiguous, the
// shortest login name and class section that fit are taken.
ReadResult<ScoreFileHeader> parseHeaderLine(std::string_view line);

}  // namespace manyfold
