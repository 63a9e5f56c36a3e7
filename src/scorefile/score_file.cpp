// The score file's text, built from the records alone: nothing here touches a file or the clock.
#include "scorefile/score_file.h"

#include <cstdio>
#include <ostream>

#include "scorefile/score_grammar.h"
#include "screen/number_text.h"

namespace manyfold {

namespace {
constexpr std::size_t kNameLetters = 6;
constexpr std::string_view kLineEnd = "\r\n";

// The remainder keeps the text at two characters for any number, so the fields after it hold their
// columns.
std::string twoDigits(unsigned number) {
  char text[8];
  std::snprintf(text, sizeof text, "%02u", number % 100);
  return text;
}

// Pads short years with zeros but cuts nothing: year 987 gives "0987".
std::string fourDigits(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", number);
  return text;
}
}  // namespace

// A count already on a multiple of 14 gets a full 14 spaces, not none, so two fields never touch:
// 11 gives 3, 14 gives 14.
std::string zoneAdvance(std::size_t count) { return std::string(kZoneWidth - count % kZoneWidth, ' '); }

std::string scoreFileName(std::string_view loginName, std::string_view classSection) {
  // An empty section must be caught first, since size() - 1 would wrap around and substr would
  // throw.
  std::string name(classSection.empty() ? "" : classSection.substr(classSection.size() - 1));
  // A shorter login name goes in whole, so the name has at most 1 + 6 + 4 = 11 characters and fits
  // its 14-column zone.
  name += loginName.substr(0, kNameLetters);
  name += kScoreFileExtension;
  return name;
}

std::string scoreFileName(const Roster& roster) {
  const StudentEntry& first = roster.entry(1);
  return scoreFileName(first.loginName, first.classSection);
}

void appendToSummaries(const Roster& roster, ScoreSummaries& summaries) {
  for (int number = 1; number <= roster.studentCount; ++number) {
    const StudentEntry& entry = roster.entry(number);
    // Nothing separates the login name from the section; sectionFromNames splits them with the
    // login name found in the scores summary.
    summaries.namesSummary += entry.loginName + entry.classSection;
    summaries.scoresSummary +=
        std::string(kScoresGroupStart) + entry.loginName + std::string(kScoreMark) + numberText(entry.score);
  }
}

// Rounding before splitting: a reading at 23:59:59.5 is the next day at 00:00:00, never one day's date
// with the next day's time.
SaveStamp saveStamp(LocalTime reading) {
  using namespace std::chrono;
  const local_seconds rounded = floor<seconds>(reading + milliseconds(500));
  // Taken from the rounded time, not the reading, so that the time of day below stays from 0 up to
  // 24 hours.
  const local_days day = floor<days>(rounded);
  const year_month_day date{day};
  const hh_mm_ss time{rounded - day};
  return SaveStamp{
      twoDigits(unsigned(date.month())) + "-" + twoDigits(unsigned(date.day())) + "-" + fourDigits(int(date.year())),
      twoDigits(static_cast<unsigned>(time.hours().count())) + ":" +
          twoDigits(static_cast<unsigned>(time.minutes().count())) + ":" +
          twoDigits(static_cast<unsigned>(time.seconds().count()))};
}

std::string headerLine(const ScoreHeader& header) {
  std::string line = header.fileName;
  // Each advance depends on the length so far: an 11-character name puts the date at 14, the time
  // at 28 and the names at 42, where parseHeaderLine looks for them.
  for (const std::string* field : {&header.stamp.date, &header.stamp.time, &header.summaries.namesSummary}) {
    line += zoneAdvance(line.size());
    line += *field;
  }
  line += zoneAdvance(line.size());
  line += header.summaries.scoresSummary;
  return line;
}

void writeScoreText(std::ostream& out, const ScoreHeader& header, const ItemLog& itemLog) {
  out << headerLine(header) << kLineEnd;
  // A slot with an empty log line still gets its line end, because parseScoreFile tells the slot
  // by the line's position.
  for (int slot = 1; slot <= kBankSlots; ++slot) out << itemLog.line(slot) << kLineEnd;
}

}  // namespace manyfold
