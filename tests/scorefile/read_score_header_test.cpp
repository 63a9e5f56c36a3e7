// Header lines read back, from the writer's own header builder: one save and many, names of every length,
// names and sections with spaces, negative and zero scores, no sign-in; and headers that are not.
#include "scorefile/read_score_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scorefile/score_file.h"

namespace manyfold {
namespace {

// The header of `saves` saves by one student, as the writer makes it.
std::string writtenHeader(const std::string& login, const std::string& section, const std::vector<long long>& scores,
                          bool signedIn = true) {
  Roster roster;
  roster.entry(1) = {login, section, 0};
  roster.studentCount = signedIn ? 1 : 0;
  ScoreSummaries summaries{"", std::string(40, ' ')};
  for (long long score : scores) {
    roster.entry(1).score = score;
    appendToSummaries(roster, summaries);
  }
  return headerLine({scoreFileName(roster), {"04-02-1997", "10:20:30"}, summaries});
}

TEST(ParseHeaderLineTest, GivesBackTheStudentAndTheScoreOfEverySave) {
  struct Case {
    std::string login;
    std::string section;
    std::vector<long long> scores;
  };
  const Case cases[] = {
      {"BRENAX.0", "OPC", {12}},
      {"BRENAX.0", "OPC", {12, 12, 13}},
      {"A", "OPB", {0}},
      {"AL", "OPB", {-3, -3}},
      {"ABCD", "OPE", {3, 3}},  // the names end on a zone: 14 spaces follow
      {"MARY ANN", "OPA", {240}},
      {"AL: 3", "OPA", {5}},  // a login name with the score mark in it
      {"OVERALL", "OPD", {1, 2}},
      {"BRENAX.03", "", {0, 0}},         // stopped during sign-in, before the name was cut
      {"", "", {0}},                     // stopped at the login prompt
      {"AL", "OPX", {7}},                // a section the sign-in would refuse
      {std::string(255, 'W'), "", {0}},  // the longest line the input takes
  };
  for (const Case& c : cases) {
    const std::string line = writtenHeader(c.login, c.section, c.scores);
    const ReadResult<ScoreFileHeader> read = parseHeaderLine(line);
    ASSERT_TRUE(read.value) << line << ": " << read.problem;
    const ScoreFileHeader& header = *read.value;
    EXPECT_EQ(header.loginName, c.login) << line;
    EXPECT_EQ(header.classSection, c.section) << line;
    EXPECT_EQ(header.scores, c.scores) << line;
    EXPECT_EQ(header.date, "04-02-1997");
    EXPECT_EQ(header.time, "10:20:30");
    EXPECT_EQ(headerLine({header.fileName, {header.date, header.time}, {header.namesSummary, header.scoresSummary}}),
              line);
  }
}

TEST(ParseHeaderLineTest, ASaveBeforeSignInHoldsNoStudent) {
  const std::string line = writtenHeader("", "", {0, 0}, false);
  const ReadResult<ScoreFileHeader> read = parseHeaderLine(line);
  ASSERT_TRUE(read.value) << read.problem;
  EXPECT_EQ(*read.value, (ScoreFileHeader{".KVX", "04-02-1997", "10:20:30", "", std::string(40, ' '), "", "", {}}));
}

// A section typed with a trailing blank while the lesson stopped cannot be told from the zone's spaces: the
// shortest section is read, and the header is still read.
TEST(ParseHeaderLineTest, ASectionEndingInABlankIsReadWithoutIt) {
  const ReadResult<ScoreFileHeader> read = parseHeaderLine(writtenHeader("AL", "OPA ", {2}));
  ASSERT_TRUE(read.value) << read.problem;
  EXPECT_EQ(read.value->classSection, "OPA");
  EXPECT_EQ(read.value->scores, std::vector<long long>{2});
}

TEST(ParseHeaderLineTest, HeadersThatAreNotAScoreFilesGiveTheReason) {
  const std::string good = writtenHeader("AL", "OPB", {2});
  auto changed = [&](std::size_t at, const std::string& piece) {
    return std::string(good).replace(at, piece.size(), piece);
  };
  struct Case {
    std::string line;
    std::string problem;
  };
  const Case cases[] = {
      {good.substr(0, 95), "the header line is too short"},
      {"", "the header line is too short"},
      {changed(14, "1997-04-02"), "the header has no date (MM-DD-YYYY) at column 14"},
      {changed(14, "13-02-1997"), "the header has no date (MM-DD-YYYY) at column 14"},
      {changed(14, "00-02-1997"), "the header has no date (MM-DD-YYYY) at column 14"},
      {changed(14, "04-00-1997"), "the header has no date (MM-DD-YYYY) at column 14"},
      {changed(14, "04-32-1997"), "the header has no date (MM-DD-YYYY) at column 14"},
      {changed(0, "ABCDEFGHIJKLMN"), "the header has no date (MM-DD-YYYY) at column 14"},
      {changed(28, "10:61:30"), "the header has no time (HH:MM:SS) at column 28"},
      {changed(36, "X"), "the header has no time (HH:MM:SS) at column 28"},
      {good.substr(0, good.size() - 2), "the names and scores in the header cannot be read"},
      {good + "OVERALL SCORES FOR BO:  1", "the names and scores in the header cannot be read"},
      {good + " ", "the names and scores in the header cannot be read"},
      {changed(42, "XLOPB"), "the names and scores in the header cannot be read"},
      {changed(60, "X"), "the names and scores in the header cannot be read"},
      {good + "9999999999999999999", "the names and scores in the header cannot be read"},
  };
  for (const Case& c : cases) {
    const ReadResult<ScoreFileHeader> read = parseHeaderLine(c.line);
    EXPECT_FALSE(read.value) << c.line;
    EXPECT_EQ(read.problem, c.problem) << c.line;
  }
}

}  // namespace
}  // namespace manyfold
