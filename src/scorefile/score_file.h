#pragma once
// The score file's text: its name, the two summaries that grow with every save, the header line with its
// zone advances, and the whole file of 101 lines, each ended by carriage return and line feed. Other
// tools read these bytes, so they are kept exactly as teachers have always had them.
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "bank/records.h"
#include "seams/wall_clock.h"

namespace manyfold {

// The spaces that move a line of `count` characters on to the next multiple of 14 above it: 1 to 14.
std::string zoneAdvance(std::size_t count);

// The last character of the class section, the first 6 characters of the login name, ".KVX".
std::string scoreFileName(std::string_view loginName, std::string_view classSection);
// The score file's name from roster entry 1.
std::string scoreFileName(const Roster& roster);

// The two header texts that every save of a run makes longer; start-up empties them.
struct ScoreSummaries {
  std::string namesSummary;
  std::string scoresSummary;
};

// Adds each roster entry's group to both summaries: its login name and class section to `namesSummary`;
// "OVERALL SCORES FOR ", the login name, ": " and its score to `scoresSummary`.
void appendToSummaries(const Roster& roster, ScoreSummaries& summaries);

// The date ("MM-DD-YYYY") and time ("HH:MM:SS") of one reading of the clock rounded to the nearest
// second, so that the date and the time always belong to the same instant.
struct SaveStamp {
  std::string date;
  std::string time;
};
SaveStamp saveStamp(LocalTime reading);

struct ScoreHeader {
  std::string fileName;
  SaveStamp stamp;
  ScoreSummaries summaries;
};

// The header line without its line end.
std::string headerLine(const ScoreHeader& header);

// The whole file: the header line, then the log line of every slot 1 to 100, each followed by CR LF.
void writeScoreText(std::ostream& out, const ScoreHeader& header, const ItemLog& itemLog);

}  // namespace manyfold
