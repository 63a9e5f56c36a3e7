// The score file's text from plain values: the zone advance, the name, the summaries, the date and time of
// a save, and the header's columns.
#include "scorefile/score_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono;
using manyfold::LocalTime;

// Adds the time of day to midnight of the date. The milliseconds default to zero, so only the
// rounding cases need to give them.
LocalTime at(year_month_day date, hours hour, minutes minute, seconds second, milliseconds millisecond = {}) {
  return LocalTime{local_days{date} + hour + minute + second + millisecond};
}

// The advance is 14 minus the remainder of the count divided by 14. After 53 characters the
// remainder is 11, so 3 spaces lead to column 56. A count already on a multiple, such as 14, gets
// a full 14 spaces and never none, so two fields cannot touch.
TEST(ZoneAdvanceTest, MovesToTheNextMultipleOfFourteenAboveTheCount) {
  struct Case {
    std::size_t count;
    std::size_t spaces;
  };
  for (const Case& c : {Case{0, 14}, Case{1, 13}, Case{4, 10}, Case{11, 3}, Case{13, 1}, Case{14, 14}, Case{15, 13},
                        Case{42, 14}, Case{53, 3}, Case{56, 14}, Case{69, 1}, Case{70, 14}}) {
    EXPECT_EQ(manyfold::zoneAdvance(c.count), std::string(c.spaces, ' ')) << "after " << c.count << " characters";
  }
}

// The letter is the last one of the section, and a dot in the login name counts as one of the six
// characters: OPA with AB.CD.EF gives A, then AB.CD., then .KVX. An empty section or login adds
// nothing, which leaves .KVX alone when both are empty.
TEST(ScoreFileNameTest, SectionLetterThenSixLettersOfTheLoginName) {
  struct Case {
    std::string section;
    std::string login;
    std::string name;
  };
  for (const Case& c : {Case{"OPC", "BRENAX.0", "CBRENAX.KVX"}, Case{"OPB", "AL", "BAL.KVX"},
                        Case{"OPF", "ABCDEF", "FABCDEF.KVX"}, Case{"OPA", "AB.CD.EF", "AAB.CD..KVX"},
                        Case{"", "", ".KVX"}, Case{"", "BRENAX", "BRENAX.KVX"}, Case{"OPD", "", "D.KVX"}}) {
    manyfold::Roster roster;
    roster.entry(1) = {c.login, c.section, 0};
    roster.studentCount = 1;
    EXPECT_EQ(manyfold::scoreFileName(roster), c.name) << c.section << " " << c.login;
  }
}

TEST(SummariesTest, EachCallAddsOneGroupPerStudentWithoutSeparators) {
  struct Case {
    long long score;
    std::string group;
  };
  // A score of zero or more has a blank where the minus sign would stand, hence two blanks before
  // 12 and one before -3.
  for (const Case& c : {Case{12, "OVERALL SCORES FOR AL:  12"}, Case{0, "OVERALL SCORES FOR AL:  0"},
                        Case{-3, "OVERALL SCORES FOR AL: -3"}}) {
    manyfold::Roster roster;
    roster.entry(1) = {"AL", "OPB", c.score};
    roster.studentCount = 1;
    manyfold::ScoreSummaries summaries{"", std::string(40, ' ')};
    manyfold::appendToSummaries(roster, summaries);
    // The second call on the same summaries stands for a second save: it must add to the text and
    // leave the 40 leading blanks and the first group as they were.
    manyfold::appendToSummaries(roster, summaries);
    EXPECT_EQ(summaries.namesSummary, "ALOPBALOPB") << "score " << c.score;
    EXPECT_EQ(summaries.scoresSummary, std::string(40, ' ') + c.group + c.group) << "score " << c.score;
  }
}

TEST(SummariesTest, AnEmptyRosterAddsNothing) {
  manyfold::Roster roster;
  manyfold::ScoreSummaries summaries{"", std::string(40, ' ')};
  manyfold::appendToSummaries(roster, summaries);
  EXPECT_EQ(summaries.namesSummary, "");
  EXPECT_EQ(summaries.scoresSummary, std::string(40, ' '));
}

// Rounding has to come before the split into date and time, or 23:59:59.500 on December 31 could
// give midnight with the old date. A half second goes up even from an even second: 30.500 becomes
// 31, where std::chrono::round would give 30.
TEST(SaveStampTest, DateAndTimeComeFromOneInstantRoundedToTheNearestSecond) {
  struct Case {
    LocalTime reading;
    std::string date;
    std::string time;
  };
  const Case cases[] = {
      {at(1997y / April / 2, 10h, 20min, 30s), "04-02-1997", "10:20:30"},
      {at(1997y / April / 2, 10h, 20min, 30s, 499ms), "04-02-1997", "10:20:30"},
      {at(1997y / April / 2, 10h, 20min, 30s, 500ms), "04-02-1997", "10:20:31"},
      {at(1997y / April / 2, 10h, 59min, 59s, 650ms), "04-02-1997", "11:00:00"},
      {at(2026y / January / 9, 0h, 0min, 0s), "01-09-2026", "00:00:00"},
      {at(2026y / January / 9, 7h, 5min, 3s), "01-09-2026", "07:05:03"},
      // The last half second of a day is the next day's midnight, date and time together.
      {at(1999y / December / 31, 23h, 59min, 59s, 500ms), "01-01-2000", "00:00:00"},
      {at(1999y / December / 31, 23h, 59min, 59s, 499ms), "12-31-1999", "23:59:59"},
      {at(2024y / February / 28, 23h, 59min, 59s, 999ms), "02-29-2024", "00:00:00"},
  };
  for (const Case& c : cases) {
    const manyfold::SaveStamp stamp = manyfold::saveStamp(c.reading);
    EXPECT_EQ(stamp.date, c.date) << "expected " << c.date << " " << c.time;
    EXPECT_EQ(stamp.time, c.time) << "expected " << c.date << " " << c.time;
  }
}

// Counted from 0, the fields start at columns 14, 28, 42 and 56. ALOPB ends at column 47, so 9
// spaces follow it.
TEST(HeaderLineTest, FieldsStartOnTheirZones) {
  const manyfold::ScoreHeader header{"BAL.KVX", {"04-02-1997", "10:20:30"}, {"ALOPB", "SCORES"}};
  EXPECT_EQ(manyfold::headerLine(header), "BAL.KVX       04-02-1997    10:20:30      ALOPB         SCORES");
}

TEST(HeaderLineTest, FieldsThatEndOnAZoneOrPassItArePushedToTheNextZone) {
  struct Case {
    std::string names;
    std::size_t scoresColumn;
  };
  // The names start at column 42. Fourteen characters end exactly on column 56, so the scores move
  // a whole zone on to 70; fifteen end at 57 and also lead to 70. The 33 characters of the last
  // case end at 75, and 9 spaces lead to 84.
  for (const Case& c : {Case{"", 56}, Case{"ABCDOPEABCDOPE", 70}, Case{"ABCDOPEABCDOPEX", 70},
                        Case{"BRENAX.0OPCBRENAX.0OPCBRENAX.0OPC", 84}}) {
    const manyfold::ScoreHeader header{".KVX", {"04-02-1997", "10:20:30"}, {c.names, "S"}};
    const std::string line = manyfold::headerLine(header);
    EXPECT_EQ(line.substr(0, 42), ".KVX          04-02-1997    10:20:30      ") << "names " << c.names;
    EXPECT_EQ(line.substr(42), c.names + std::string(c.scoresColumn - 42 - c.names.size(), ' ') + "S")
        << "names " << c.names;
  }
}

TEST(ScoreTextTest, HeaderAndOneHundredLogLinesEachEndedByCrLf) {
  // Only slots 1, 80 and 100 are filled. The other slots must still give an empty line each, so
  // that a slot's line can be found by its position.
  manyfold::ItemLog log;
  log.append(1, " 1. BEACH TURKEY HAS MANY ------.  1 RIGHT//");
  log.append(80, " 80. X");
  const std::string longLine(5000, 'W');  // never wrapped or cut
  log.append(100, longLine);
  std::ostringstream out;
  manyfold::writeScoreText(out, {"H", {"D", "T"}, {"", ""}}, log);

  // The expected header comes from headerLine itself, so this test checks the line ends and the
  // log lines, not the header's columns.
  std::string expected = manyfold::headerLine({"H", {"D", "T"}, {"", ""}}) + "\r\n";
  expected += " 1. BEACH TURKEY HAS MANY ------.  1 RIGHT//\r\n";
  for (int slot = 2; slot <= 79; ++slot) expected += "\r\n";
  expected += " 80. X\r\n";
  for (int slot = 81; slot <= 99; ++slot) expected += "\r\n";
  expected += longLine + "\r\n";
  EXPECT_EQ(out.str(), expected);
}

}  // namespace
