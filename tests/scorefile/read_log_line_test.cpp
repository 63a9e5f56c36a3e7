// Log lines read back: whole lines, lines cut after every kind of piece, the typed lines that make the
// sentence answers ambiguous, and lines that are not the item's.
#include "scorefile/read_log_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/lesson_script.h"

namespace manyfold {
namespace {

constexpr auto kRight = Verdict::Right;
constexpr auto kWrong = Verdict::Wrong;
// Stands for an attempt whose verdict is not in the line, because the line stops after the answer
// and before RIGHT or WRONG.
const std::optional<Verdict> kNone;

// Builds the record expected for slot 1, so its number, word and sentence must match the seed the
// test puts before each line. An empty cutShortIn means all three questions were finished;
// otherwise it names the question the line stopped in.
ItemRecord itemOne(std::vector<ChoiceAttempt> spelling, std::vector<ChoiceAttempt> pronunciation,
                   std::vector<TypedAttempt> typed, std::optional<ItemQuestion> cutShortIn) {
  return {
      1,         "BEACH", "TURKEY HAS MANY ------.", std::move(spelling), std::move(pronunciation), std::move(typed),
      cutShortIn};
}

TEST(ParseLogLineTest, WholeAndCutShortLines) {
  // The seed ends in one blank and a choice brings its own blank before the digit, so two blanks
  // stand between the sentence and the first answer.
  const std::string seed = " 1. BEACH TURKEY HAS MANY ------. ";
  struct Case {
    std::string rest;  // after the seed
    ItemRecord record;
  };
  // A question stays open until its answer is right: after " 2 WRONG//" the line is cut short in
  // spelling, but after " 1 RIGHT//" in pronunciation, although no pronunciation answer is there
  // yet. Typed lines have no mark between them, so in BEACH WRONGBEACHES the second one starts
  // right behind the first verdict.
  const Case cases[] = {
      {" 1 RIGHT// 3 RIGHT//BEACHES RIGHT", itemOne({{1, kRight}}, {{3, kRight}}, {{"BEACHES", kRight}}, {})},
      {" 2 WRONG// 1 RIGHT// 1 WRONG// 3 RIGHT//BEACH WRONGBEACHES RIGHT",
       itemOne({{2, kWrong}, {1, kRight}}, {{1, kWrong}, {3, kRight}}, {{"BEACH", kWrong}, {"BEACHES", kRight}}, {})},
      {"", itemOne({}, {}, {}, ItemQuestion::Spelling)},
      {" 2 ", itemOne({{2, kNone}}, {}, {}, ItemQuestion::Spelling)},
      {" 2 WRONG//", itemOne({{2, kWrong}}, {}, {}, ItemQuestion::Spelling)},
      {" 1 RIGHT//", itemOne({{1, kRight}}, {}, {}, ItemQuestion::Pronunciation)},
      {" 1 RIGHT// 3 ", itemOne({{1, kRight}}, {{3, kNone}}, {}, ItemQuestion::Pronunciation)},
      {" 1 RIGHT// 3 RIGHT//", itemOne({{1, kRight}}, {{3, kRight}}, {}, ItemQuestion::Sentence)},
      {" 1 RIGHT// 3 RIGHT//BEACH ", itemOne({{1, kRight}}, {{3, kRight}}, {{"BEACH", kNone}}, ItemQuestion::Sentence)},
      {" 1 RIGHT// 3 RIGHT//BEACH WRONG",
       itemOne({{1, kRight}}, {{3, kRight}}, {{"BEACH", kWrong}}, ItemQuestion::Sentence)},
      {" 1 RIGHT// 3 RIGHT//BEACH WRONGBEACHES ",
       itemOne({{1, kRight}}, {{3, kRight}}, {{"BEACH", kWrong}, {"BEACHES", kNone}}, ItemQuestion::Sentence)},
      // An empty line typed, and a line with spaces, digits, punctuation and a trailing blank.
      {" 1 RIGHT// 3 RIGHT// WRONG2 BEACH, ES!  WRONGBEACHES RIGHT",
       itemOne({{1, kRight}}, {{3, kRight}}, {{"", kWrong}, {"2 BEACH, ES! ", kWrong}, {"BEACHES", kRight}}, {})},
      {" 1 RIGHT// 3 RIGHT// ", itemOne({{1, kRight}}, {{3, kRight}}, {{"", kNone}}, ItemQuestion::Sentence)},
  };
  for (const Case& c : cases) {
    const ReadResult<ItemRecord> read = parseLogLine(seed + c.rest, 1, script::lessonItem(1));
    // ASSERT leaves the test when there is no record, since the next line dereferences the
    // optional.
    ASSERT_TRUE(read.value) << c.rest << ": " << read.problem;
    EXPECT_EQ(*read.value, c.record) << c.rest;
  }
}

TEST(ParseLogLineTest, TheSeedIsTheBanksItemWhateverItsSentenceHolds) {
  // Slot 34's blank is five dashes; slot 80's number has two digits.
  for (int slot : {12, 34, 80}) {
    const NounItem item = script::lessonItem(slot);
    const ReadResult<ItemRecord> read = parseLogLine(script::rightAtFirstTryLogLine(slot), slot, item);
    ASSERT_TRUE(read.value) << slot << ": " << read.problem;
    EXPECT_EQ(read.value->sentence, item.sentence);
    EXPECT_EQ(read.value->typed, (std::vector<TypedAttempt>{{item.answer, kRight}}));
  }
}

// Several of these texts have more than one reading, and the cases fix which one is taken. In "A
// WRONGLY WRONG" the first " WRONG" closes "A", which leaves "LY" as a second wrong line, although
// A WRONGLY could have been typed as a whole.
TEST(ParseTypedAttemptsTest, AmbiguousLinesAreSplitAtTheFirstWrongThatCanEndAWrongAnswer) {
  struct Case {
    std::string text;
    std::vector<TypedAttempt> attempts;
  };
  const Case cases[] = {
      {"WRONG WRONGBEACHES RIGHT", {{"WRONG", kWrong}, {"BEACHES", kRight}}},
      {"RIGHT WRONGALL RIGHT WRONG", {{"RIGHT", kWrong}, {"ALL RIGHT", kWrong}}},
      {"BEACHES RIGHT ", {{"BEACHES RIGHT", kNone}}},
      // An empty line is read where a typed " WRONG" could be: "A WRONG" typed is read as "A" and "".
      {"A WRONG WRONG", {{"A", kWrong}, {"", kWrong}}},
      {" WRONG WRONG", {{"", kWrong}, {"", kWrong}}},
      {"A WRONGLY WRONG", {{"A", kWrong}, {"LY", kWrong}}},
      // The item's answer is right whenever it is typed, so it never ends at a " WRONG".
      {"BEACHES WRONG WRONG", {{"BEACHES WRONG", kWrong}}},
      {"BEACHES WRONG RIGHT", {{"BEACHES WRONG", kRight}}},
  };
  for (const Case& c : cases) {
    // The item's answer is passed in because it settles the split: "BEACHES WRONG WRONG" is one
    // wrong line, since BEACHES alone would have been judged right.
    const auto read = parseTypedAttempts(c.text, "BEACHES");
    ASSERT_TRUE(read.value) << c.text << ": " << read.problem;
    EXPECT_EQ(*read.value, c.attempts) << c.text;
  }
}

TEST(ParseLogLineTest, LinesThatAreNotTheItemsGiveTheReason) {
  const std::string seed = " 1. BEACH TURKEY HAS MANY ------. ";
  struct Case {
    std::string line;
    int slot;
    std::string problem;
  };
  // Another item's number gets its own reason, while the right number with a shorter blank in the
  // sentence gets the one that quotes the item. The third line lacks only the blank that closes
  // the seed, and that is enough to refuse it.
  const Case cases[] = {
      {" 2. GRASS PLEASE DO NOT WALK ON THE ------. ", 1, "it does not start with the number of item 1"},
      {" 1. BEACH TURKEY HAS MANY ----. ", 1, "it does not start with item 1, BEACH \"TURKEY HAS MANY ------.\""},
      {" 1. BEACH TURKEY HAS MANY ------.", 1, "it does not start with item 1, BEACH \"TURKEY HAS MANY ------.\""},
      {seed + " 5 WRONG//", 1, "the spelling answer is not 1 to 4"},
      {seed + " 1 RIGHT//-1 ", 1, "the pronunciation answer is not 1 to 4"},
      {seed + " 1", 1, "the spelling answer is not 1 to 4"},
      {seed + " 1 RIGHT", 1, "the spelling answer has no RIGHT// or WRONG//"},
      {seed + " 1 RIGHT// 3 RIGHT//BEACHES", 1, "the sentence answers end in the middle of an answer"},
      {" 81. EOF ", 81, "it holds answers, but the lesson has no item 81"},
  };
  ItemBank bank;
  loadItemBank(bank);
  for (const Case& c : cases) {
    // The item comes from the loaded bank by slot, because slot 81, which lies after the last
    // lesson item, is among the cases.
    const ReadResult<ItemRecord> read = parseLogLine(c.line, c.slot, bank.slot(c.slot));
    EXPECT_FALSE(read.value) << c.line;
    EXPECT_EQ(read.problem, c.problem) << c.line;
  }
}

}  // namespace
}  // namespace manyfold
