// The report's figures: for a small class whose lessons are played for real and read back from their files,
// checked against what the students did; then the figures' rules from plain values (shares, the order of
// difficulty, the tallies, the bins of the accuracy spread, the packed answers).
#include "report/class_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/made_up_class.h"
#include "report/class_report.h"
#include "report/folded_lesson.h"
#include "report/report_text.h"
#include "scorefile/read_score_file.h"

namespace manyfold {
namespace {

using script::ItemAnswers;
using script::LessonPlan;

ClassReport readBack(const std::map<std::string, std::string>& files) {
  ItemBank bank;
  loadItemBank(bank);
  ClassFolder folder;
  for (const auto& [name, bytes] : files) {
    ReadResult<ScoreFileRecords> records = parseScoreFile(bytes, bank);
    EXPECT_TRUE(records.value) << name << ": " << records.problem;
    if (records.value) addLesson(folder, foldLesson(*records.value, name, bank), bank);
  }
  return classReport(folder, "class");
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
    report = readBack(files);
    ASSERT_EQ(report.summary.filesRead, 3);
  }

  ClassReport report;
};

TEST_F(SmallClassTest, EachStudentsRowIsWhatTheyDid) {
  // By class section, then login name; the file before sign-in is no student.
  ASSERT_EQ(report.students.size(), 2u);
  EXPECT_EQ(report.summary.beforeSignIn, 1);
  const StudentRow anna{"AANNA.KVX", "ANNA", "OPA",    "2026-03-09", "08:30:00", 240,
                        80,          80,     {80, 80}, {80, 80},     {80, 80}};
  EXPECT_EQ(report.students[0].latest, anna);
  // Items 1 to 4 had their first tries judged, item 5's spelling not yet; only item 4 was right at once.
  // The score: each of items 1 to 3 ends 1 point up, item 4 is 3 more.
  const StudentRow bo{"BBO.KVX", "BO", "OPB", "2026-03-09", "08:31:00", 4, 5, 4, {4, 1}, {4, 1}, {4, 1}};
  EXPECT_EQ(report.students[1].latest, bo);
}

TEST_F(SmallClassTest, EachItemsRowCountsTheClassesMissesAndWrongAnswers) {
  const std::vector<ItemRow>& rows = report.items;
  ASSERT_EQ(rows.size(), 80u);
  // Items 1 to 3 were missed at every question by one of two students; then the others by number.
  std::vector<int> order;
  order.reserve(rows.size());
  for (const ItemRow& row : rows) order.push_back(row.slot);
  std::vector<int> expectedOrder;
  for (int slot = 1; slot <= 80; ++slot) expectedOrder.push_back(slot);
  EXPECT_EQ(order, expectedOrder);
  // BEACH is spelled 1 ("ES") and sounds 3 ("EZ"): BO's first, wrong, choices were 2 and 1.
  EXPECT_EQ(rows[0].singular, "BEACH");
  EXPECT_EQ(rows[0].plural, "BEACHES");
  EXPECT_EQ(classesText(rows[0]), "ES / EZ");
  EXPECT_EQ(rows[0].reached, 2);
  EXPECT_EQ(rows[0].spelling, (FirstTries{2, 1}));
  EXPECT_EQ(rows[0].pronunciation, (FirstTries{2, 1}));
  EXPECT_EQ(rows[0].sentence, (FirstTries{2, 1}));
  EXPECT_EQ(rows[0].wrongSpellings, (std::vector<Tally>{{"S", 1, 1}}));
  EXPECT_EQ(rows[0].wrongSounds, (std::vector<Tally>{{"S", 1, 1}}));
  EXPECT_EQ(rows[0].wrongWords, (std::vector<Tally>{{"BEACH", 1, 1}}));
  EXPECT_EQ(rows[2].wrongWords, (std::vector<Tally>{{"CAKES", 1, 1}}));
  // Item 5: both reached it, but only ANNA's first spelling got its verdict.
  EXPECT_EQ(rows[4].reached, 2);
  EXPECT_EQ(rows[4].spelling, (FirstTries{1, 1}));
  EXPECT_EQ(rows[4].pronunciation, (FirstTries{1, 1}));
  EXPECT_TRUE(rows[4].wrongSpellings.empty());
  EXPECT_EQ(rows[5].reached, 1);
}

TEST_F(SmallClassTest, TheSummaryCountsStudentsFinishedItemsAndTheHardest) {
  const ClassSummary& summary = report.summary;
  EXPECT_EQ(summary.students, 2);
  EXPECT_EQ(summary.beforeSignIn, 1);
  EXPECT_EQ(summary.itemsFinished, 84);
  ASSERT_EQ(summary.hardest.size(), 3u);
  EXPECT_EQ(summary.hardest[0].singular, "BEACH");
  EXPECT_EQ(summary.hardest[1].singular, "GRASS");
  EXPECT_EQ(summary.hardest[2].singular, "CAKE");
  // BO: 3 of 12 first tries right (25%); ANNA all.
  std::vector<AccuracyBin> spread(10);
  for (int bin = 0; bin < 10; ++bin)
    spread[static_cast<std::size_t>(bin)] = {bin * 10, bin == 9 ? 100 : bin * 10 + 9, 0};
  spread[2].students = 1;
  spread[9].students = 1;
  EXPECT_EQ(report.spread, spread);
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

TEST(AccuracySpreadTest, TenBinsOfTenPercentTheLastHoldingAHundred) {
  struct Case {
    std::vector<FirstTries> tries;
    std::vector<int> students;  // per bin; empty: no bins
  };
  const Case cases[] = {
      {{}, {}},
      {{{0, 0}}, {}},
      {{{10, 10}, {10, 9}, {20, 19}}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 3}},           // 95% rounds to the last bin, 90% too
      {{{3, 0}, {200, 19}, {200, 21}, {3, 2}}, {1, 2, 0, 0, 0, 0, 1, 0, 0, 0}},  // 9.5% rounds to 10%
      {{{8, 5}, {0, 0}}, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},                        // 62.5% rounds to 63%
  };
  for (const Case& c : cases) {
    std::vector<StudentRow> rows(c.tries.size());
    std::vector<const StudentRow*> students;
    for (std::size_t index = 0; index < rows.size(); ++index) {
      rows[index].spelling = c.tries[index];
      students.push_back(&rows[index]);
    }
    std::vector<int> counts;
    for (const AccuracyBin& bin : accuracySpread(students)) counts.push_back(bin.students);
    EXPECT_EQ(counts, c.students) << c.tries.size() << " students";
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
  ItemBank bank;
  loadItemBank(bank);
  ItemCounter counter;
  counter.count({record});
  counter.count({record});
  counter.count({unjudged});
  const std::vector<ItemRow> rows = counter.rows(bank);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].reached, 3);
  EXPECT_EQ(rows[0].missedBy, 2);
  EXPECT_EQ(rows[0].spelling, (FirstTries{2, 0}));
  EXPECT_EQ(rows[0].wrongSpellings, (std::vector<Tally>{{"ES", 4, 2}, {"S", 2, 2}}));
  EXPECT_TRUE(rows[0].wrongSounds.empty());
  EXPECT_EQ(rows[0].wrongWords, (std::vector<Tally>{{"B", 4, 2}, {"", 2, 2}, {"A", 2, 2}}));
  EXPECT_EQ(rows[0].moreWrongWords, 1);  // "C" was cut
  EXPECT_EQ(wrongWordsText(rows[0]), "B x4, (empty line) x2, A x2, 1 more");

  // A lesson taken away again leaves the counts as they were without it.
  ItemCounter once;
  once.count({record});
  once.count({unjudged});
  counter.uncount({record});
  EXPECT_EQ(counter.rows(bank), once.rows(bank));
  counter.uncount({record});
  counter.uncount({unjudged});
  EXPECT_TRUE(counter.rows(bank).empty());
}

TEST(TallyTextTest, AFewStudentsGivingOneAnswerAgainAndAgainAreCounted) {
  const std::pair<Tally, std::string> cases[] = {{{"ES", 3, 3}, "ES x3"},
                                                 {{"ES", 6, 3}, "ES x6"},
                                                 {{"ES", 1012, 3}, "ES x1012 (3 students)"},
                                                 {{"ES", 83, 1}, "ES x83 (1 student)"},
                                                 {{"ES", 2, 1}, "ES x2"},
                                                 {{"", 5, 0}, "(empty line) x5"}};
  for (const auto& [tally, text] : cases) EXPECT_EQ(tallyText(tally), text);
}

TEST(PackedAnswersTest, EveryTryComesBackAsItWasRead) {
  ItemBank bank;
  loadItemBank(bank);
  ItemRecord grass{2, "GRASS", bank.slot(2).sentence, {}, {}, {}, std::nullopt};
  grass.spelling = {{1, Verdict::Wrong}, {4, Verdict::Right}};
  grass.pronunciation = {{3, Verdict::Right}};
  // GRASS's answer is GRASS: a try of that line is packed without its letters, whatever its verdict says.
  grass.typed = {{std::string(300, 'A'), Verdict::Wrong},
                 {"", Verdict::Wrong},
                 {"GRASSES", Verdict::Right},
                 {"GRASS", Verdict::Wrong},
                 {"GRASS", Verdict::Right}};
  ItemRecord cut{3, "CAKE", bank.slot(3).sentence, {{2, std::nullopt}}, {}, {}, ItemQuestion::Spelling};
  ScoreFileRecords records;
  records.items = {grass, cut};
  ItemRecord atOnce{4, bank.slot(4).singular, bank.slot(4).sentence, {}, {}, {}, std::nullopt};
  atOnce.spelling = {{bank.slot(4).spellingCode, Verdict::Right}};
  atOnce.pronunciation = {{bank.slot(4).soundCode, Verdict::Right}};
  atOnce.typed = {{bank.slot(4).answer, Verdict::Right}};
  // A right verdict on a wrong position is kept as the file says it, not as the class would have it.
  ItemRecord odd = atOnce;
  odd.slot = 5;
  odd.singular = bank.slot(5).singular;
  odd.sentence = bank.slot(5).sentence;
  odd.spelling = {{script::wrongChoice(bank.slot(5).spellingCode), Verdict::Right}};
  odd.typed = {{bank.slot(5).answer, std::nullopt}};
  odd.cutShortIn = ItemQuestion::Sentence;
  ScoreFileRecords lessonRecords;
  lessonRecords.items = {grass, cut, atOnce, odd};
  const FoldedLesson lesson = foldLesson(lessonRecords, "X.KVX", bank);
  EXPECT_EQ(unpackedAnswers(lesson.answers, bank), lessonRecords.items);

  // A question right at the first try takes no room beside its item's flags, nor does the slot that follows.
  ScoreFileRecords allRight;
  for (int slot = 1; slot <= 80; ++slot) {
    const NounItem& noun = bank.slot(slot);
    allRight.items.push_back({slot,
                              noun.singular,
                              noun.sentence,
                              {{noun.spellingCode, Verdict::Right}},
                              {{noun.soundCode, Verdict::Right}},
                              {{noun.answer, Verdict::Right}},
                              std::nullopt});
  }
  const FoldedLesson perfect = foldLesson(allRight, "A.KVX", bank);
  EXPECT_EQ(perfect.answers.size(), 80u);
  EXPECT_EQ(unpackedAnswers(perfect.answers, bank), allRight.items);
}

}  // namespace
}  // namespace manyfold
