// The report's figures: for a small class whose lessons are played for real and read back from their files,
// checked against what the students did; then the figures' rules from plain values (shares, the order of
// difficulty, the tallies, the bins of the spread).
#include "report/class_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/made_up_class.h"
#include "scorefile/read_score_file.h"

namespace manyfold {
namespace {

using script::ItemAnswers;
using script::LessonPlan;

std::vector<ClassFile> readBack(const std::map<std::string, std::string>& files) {
  ItemBank bank;
  loadItemBank(bank);
  std::vector<ClassFile> read;
  for (const auto& [name, bytes] : files) {
    ReadResult<ScoreFileRecords> records = parseScoreFile(bytes, bank);
    EXPECT_TRUE(records.value) << name << ": " << records.problem;
    if (records.value) read.push_back({name, *records.value});
  }
  return read;
}

// ANNA answers every item right at the first try. BO misses every question of items 1 to 3 once (typing
// "BEACH", "GRASSES", "CAKES"), answers item 4 right, and is stopped while his wrong spelling of item 5 flashes.
// A third file was saved before anyone signed in.
class SmallClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LessonPlan anna;
    anna.loginName = "ANNA";
    for (int slot = 1; slot <= 80; ++slot) anna.items.push_back(script::rightAnswers(slot));
    LessonPlan bo;
    bo.loginName = "BO";
    bo.classSection = "OPB";
    bo.items = {script::wrongThenRight(1, "BEACH"), script::wrongThenRight(2, "GRASSES"),
                script::wrongThenRight(3, "CAKES"), script::rightAnswers(4), ItemAnswers{{1}, {}, {}}};
    bo.lastChoiceUnjudged = true;
    std::map<std::string, std::string> files = script::scoreFilesOf({anna, bo});
    ScriptedLesson beforeSignIn;
    beforeSignIn.device.when("CAPS LOCK").type("X").when("PRESS S").teacherKey().when("YOUR CHOICE").type("1\r");
    beforeSignIn.run();
    files.merge(beforeSignIn.folder.files);
    classFiles = readBack(files);
    ASSERT_EQ(classFiles.size(), 3u);
  }

  std::vector<ClassFile> classFiles;
};

TEST_F(SmallClassTest, EachStudentsRowIsWhatTheyDid) {
  const std::vector<StudentRow> rows = studentRows(classFiles);
  ASSERT_EQ(rows.size(), 3u);
  // By class section, then login name: the file before sign-in has neither.
  EXPECT_EQ(rows[0].fileName, ".KVX");
  EXPECT_EQ(rows[0].lastScore, std::nullopt);
  EXPECT_EQ(rows[0].itemsReached, 0);
  EXPECT_EQ(rows[0].spelling, (FirstTries{0, 0}));
  const StudentRow anna{"AANNA.KVX", "ANNA", "OPA",    "03-09-2026", "08:30:00", 240,
                        80,          80,     {80, 80}, {80, 80},     {80, 80}};
  EXPECT_EQ(rows[1], anna);
  // Items 1 to 4 had their first tries judged, item 5's spelling not yet; only item 4 was right at once.
  // The score: each of items 1 to 3 ends 1 point up, item 4 is 3 more.
  const StudentRow bo{"BBO.KVX", "BO", "OPB", "03-09-2026", "08:31:00", 4, 5, 4, {4, 1}, {4, 1}, {4, 1}};
  EXPECT_EQ(rows[2], bo);
}

TEST_F(SmallClassTest, EachItemsRowCountsTheClassesMissesAndWrongAnswers) {
  const std::vector<ItemRow> rows = itemRows(classFiles);
  ASSERT_EQ(rows.size(), 80u);
  // Items 1 to 3 were missed at every question by one of two students; then the others by number.
  std::vector<int> order;
  order.reserve(rows.size());
  for (const ItemRow& row : rows) order.push_back(row.slot);
  std::vector<int> expectedOrder;
  for (int slot = 1; slot <= 80; ++slot) expectedOrder.push_back(slot);
  EXPECT_EQ(order, expectedOrder);
  // BEACH is spelled 1 ("ES") and sounds 3 ("EZ"): BO's first, wrong, choices were 2 and 1.
  const ItemRow beach{1, "BEACH", 2, {2, 1}, {2, 1}, {2, 1}, {{"S", 1}}, {{"S", 1}}, {{"BEACH", 1}}};
  EXPECT_EQ(rows[0], beach);
  EXPECT_EQ(rows[2].wrongWords, (std::vector<Tally>{{"CAKES", 1}}));
  // Item 5: both reached it, but only ANNA's first spelling got its verdict.
  EXPECT_EQ(rows[4].reached, 2);
  EXPECT_EQ(rows[4].spelling, (FirstTries{1, 1}));
  EXPECT_EQ(rows[4].pronunciation, (FirstTries{1, 1}));
  EXPECT_TRUE(rows[4].wrongSpellings.empty());
  EXPECT_EQ(rows[5].reached, 1);
}

TEST_F(SmallClassTest, TheSummaryCountsStudentsFinishedItemsAndTheHardest) {
  const std::vector<StudentRow> students = studentRows(classFiles);
  const ClassSummary summary = classSummary(students, itemRows(classFiles));
  EXPECT_EQ(summary.students, 2);
  EXPECT_EQ(summary.filesBeforeSignIn, 1);
  EXPECT_EQ(summary.itemsFinished, 84);
  ASSERT_EQ(summary.hardest.size(), 3u);
  EXPECT_EQ(summary.hardest[0].singular, "BEACH");
  EXPECT_EQ(summary.hardest[1].singular, "GRASS");
  EXPECT_EQ(summary.hardest[2].singular, "CAKE");
  EXPECT_EQ(scoreSpread(students),
            (std::vector<ScoreBin>{{0, 49, 1}, {50, 99, 0}, {100, 149, 0}, {150, 199, 0}, {200, 249, 1}}));
}

ItemRow itemWith(int slot, FirstTries spelling, FirstTries pronunciation, FirstTries sentence) {
  ItemRow row;
  row.slot = slot;
  row.spelling = spelling;
  row.pronunciation = pronunciation;
  row.sentence = sentence;
  return row;
}

TEST(HarderTest, ALargerShareMissedThenMoreMissedThenTheEarlierItem) {
  struct Case {
    std::string why;
    ItemRow first;
    ItemRow second;
  };
  const Case cases[] = {
      {"a larger share missed", itemWith(9, {2, 0}, {2, 2}, {2, 2}), itemWith(1, {12, 10}, {12, 12}, {12, 12})},
      {"the same share, more missed", itemWith(9, {4, 2}, {4, 4}, {4, 4}), itemWith(1, {2, 1}, {2, 2}, {2, 2})},
      {"the same figures, the earlier item", itemWith(1, {4, 2}, {4, 4}, {4, 4}), itemWith(9, {4, 2}, {4, 4}, {4, 4})},
      {"any miss before no first try at all", itemWith(9, {1, 0}, {}, {}), itemWith(1, {}, {}, {})},
      {"none missed before none judged when earlier", itemWith(1, {3, 3}, {}, {}), itemWith(9, {}, {}, {})},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(harder(c.first, c.second)) << c.why;
    EXPECT_FALSE(harder(c.second, c.first)) << c.why;
  }
}

TEST(PercentTextTest, WholePercentRoundedHalfUp) {
  struct Case {
    FirstTries tries;
    std::string text;
  };
  for (const Case& c : {Case{{0, 0}, "-"}, Case{{3, 3}, "100%"}, Case{{3, 0}, "0%"}, Case{{3, 2}, "67%"},
                        Case{{8, 1}, "13%"}, Case{{200, 1}, "1%"}, Case{{400, 2}, "1%"}, Case{{201, 1}, "0%"}}) {
    EXPECT_EQ(percentText(c.tries), c.text) << c.tries.right << " of " << c.tries.judged;
  }
}

TEST(ScoreSpreadTest, BinsOfOneTwoFiveTimesATenFromTheLowestScoreToTheHighest) {
  auto students = [](const std::vector<std::optional<long long>>& scores) {
    std::vector<StudentRow> rows;
    for (auto score : scores) {
      rows.emplace_back();
      rows.back().lastScore = score;
    }
    return rows;
  };
  struct Case {
    std::vector<std::optional<long long>> scores;
    std::vector<ScoreBin> bins;
  };
  const Case cases[] = {
      {{}, {}},
      {{std::nullopt}, {}},
      {{7}, {{7, 7, 1}}},
      {{3, 3, 5}, {{3, 3, 2}, {4, 4, 0}, {5, 5, 1}}},
      {{0, 19},
       {{0, 1, 1},
        {2, 3, 0},
        {4, 5, 0},
        {6, 7, 0},
        {8, 9, 0},
        {10, 11, 0},
        {12, 13, 0},
        {14, 15, 0},
        {16, 17, 0},
        {18, 19, 1}}},
      {{0, 20}, {{0, 4, 1}, {5, 9, 0}, {10, 14, 0}, {15, 19, 0}, {20, 24, 1}}},
      {{-5, -1, 0, 6}, {{-6, -5, 1}, {-4, -3, 0}, {-2, -1, 1}, {0, 1, 1}, {2, 3, 0}, {4, 5, 0}, {6, 7, 1}}},
      {{0, 240, 118, std::nullopt}, {{0, 49, 1}, {50, 99, 0}, {100, 149, 1}, {150, 199, 0}, {200, 249, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scoreSpread(students(c.scores)), c.bins) << c.scores.size() << " scores";
  }
}

TEST(ItemRowsTest, WrongAnswersAreCountedMostOftenFirstAndTheTypedOnesCutToTheMostGiven) {
  ItemRecord record{2, "GRASS", "PLEASE DO NOT WALK ON THE ------.", {}, {}, {}, std::nullopt};
  record.spelling = {{1, Verdict::Wrong}, {2, Verdict::Wrong}, {1, Verdict::Wrong}, {4, Verdict::Right}};
  record.pronunciation = {{4, Verdict::Right}};
  record.typed = {{"B", Verdict::Wrong}, {"A", Verdict::Wrong}, {"", Verdict::Wrong},
                  {"C", Verdict::Wrong}, {"B", Verdict::Wrong}, {"GRASS", Verdict::Right}};
  ItemRecord unjudged = record;
  unjudged.spelling = {{3, std::nullopt}};  // a stop before its verdict: not counted as wrong
  unjudged.pronunciation.clear();
  unjudged.typed.clear();
  const std::vector<ItemRow> rows =
      itemRows({{"ONE.KVX", {{}, {record}}}, {"TWO.KVX", {{}, {record}}}, {"THREE.KVX", {{}, {unjudged}}}});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].reached, 3);
  EXPECT_EQ(rows[0].spelling, (FirstTries{2, 0}));
  EXPECT_EQ(rows[0].wrongSpellings, (std::vector<Tally>{{"ES", 4}, {"S", 2}}));
  EXPECT_TRUE(rows[0].wrongSounds.empty());
  EXPECT_EQ(rows[0].wrongWords, (std::vector<Tally>{{"B", 4}, {"", 2}, {"A", 2}}));
}

}  // namespace
}  // namespace manyfold
