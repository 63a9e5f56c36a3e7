// The loaded bank: what the lesson's content must hold for every question to work.
#include "bank/item_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace manyfold {
namespace {

class LoadedBank : public ::testing::Test {
 protected:
  // GoogleTest builds the fixture anew for each test, so each one starts from a freshly loaded
  // bank.
  LoadedBank() { loadItemBank(bank); }
  ItemBank bank;
};

// Slots are numbered from 1. The first and last items are compared in full, so a sequence shifted
// by one field would show at either end.
TEST_F(LoadedBank, HoldsEightyItemsThenTheEndMarkerThenEmptySlots) {
  for (int slot = 1; slot <= 80; ++slot) EXPECT_FALSE(bank.slot(slot).singular.empty()) << slot;
  EXPECT_EQ(bank.slot(1), (NounItem{"BEACH", "BEACHES", 1, 3, "TURKEY HAS MANY ------.", "BEACHES"}));
  EXPECT_EQ(bank.slot(80), (NounItem{"BLANKET", "BLANKETS", 2, 1, "I WANT TWO ------ ON MY BED.", "BLANKETS"}));
  EXPECT_EQ(bank.slot(81), (NounItem{"EOF", "", 0, 0, "", ""}));
  for (int slot = 82; slot <= 100; ++slot) EXPECT_EQ(bank.slot(slot), NounItem{}) << slot;
  EXPECT_EQ(storedItemSequence().back(), kEndMarker);
  // Six fields for each of the 80 items, and the end marker: 80 * 6 + 1 = 481.
  EXPECT_EQ(storedItemSequence().size(), 481u);
}

TEST_F(LoadedBank, CodeCountsMatchTheLessonsDesign) {
  std::map<int, int> spelling, sound;
  for (int slot = 1; slot <= 80; ++slot) {
    ++spelling[bank.slot(slot).spellingCode];
    ++sound[bank.slot(slot).soundCode];
  }
  // Comparing whole maps also catches a code outside 1 to 4, which would add a key. Each set of
  // counts adds up to 80.
  EXPECT_EQ(spelling, (std::map<int, int>{{1, 11}, {2, 52}, {3, 3}, {4, 14}}));
  EXPECT_EQ(sound, (std::map<int, int>{{1, 14}, {2, 38}, {3, 15}, {4, 13}}));
}

TEST_F(LoadedBank, AnswersAreTheSingularOrThePlural) {
  int plural = 0, singular = 0, same = 0;
  for (int slot = 1; slot <= 80; ++slot) {
    const NounItem& item = bank.slot(slot);
    ASSERT_TRUE(item.answer == item.singular || item.answer == item.plural) << slot;
    // Taken out first, because for these items the answer equals both forms and would be counted
    // as a plural. The three counts add up to the 80 items: 41 + 28 + 11.
    if (item.singular == item.plural) {
      ++same;
      EXPECT_EQ(item.spellingCode, 4) << slot;
      EXPECT_EQ(item.soundCode, 4) << slot;
    } else {
      ++(item.answer == item.plural ? plural : singular);
    }
  }
  EXPECT_EQ(plural, 41);
  EXPECT_EQ(singular, 28);
  EXPECT_EQ(same, 11);
}

// Measures the run of dashes in each sentence: in "TURKEY HAS MANY ------." it starts at 16 and
// ends before 22, so it is 6 long.
TEST_F(LoadedBank, EverySentenceHasOneBlankAndFitsOnARow) {
  std::size_t longestSentence = 0, longestAnswer = 0;
  std::vector<int> fiveLong, opening;
  for (int slot = 1; slot <= 80; ++slot) {
    const NounItem& item = bank.slot(slot);
    const auto start = item.sentence.find('-');
    ASSERT_NE(start, std::string::npos) << slot;
    const auto end = item.sentence.find_first_not_of('-', start);
    ASSERT_NE(end, std::string::npos) << slot << ": something follows the blank";
    EXPECT_EQ(item.sentence.find('-', end), std::string::npos) << slot << ": one blank only";
    // A five-dash blank is noted, not failed, and the list below allows it for slot 34 only.
    if (end - start == 5)
      fiveLong.push_back(slot);
    else
      EXPECT_EQ(end - start, 6u) << slot;
    if (start == 0) opening.push_back(slot);
    longestSentence = std::max(longestSentence, item.sentence.size());
    longestAnswer = std::max(longestAnswer, item.answer.size());
    // Capitals, the digits 0 and 1, the space and four punctuation marks are all that a sentence
    // may hold.
    EXPECT_TRUE(std::all_of(item.sentence.begin(), item.sentence.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || std::string_view(" 01'.?-").find(c) != std::string_view::npos;
    })) << slot;
  }
  EXPECT_EQ(fiveLong, std::vector<int>{34});
  EXPECT_EQ(opening, (std::vector<int>{35, 59, 70, 74, 75}));
  EXPECT_EQ(bank.slot(75).sentence, "------ FLY.");
  // These are exact lengths and not upper limits, so a new longest sentence or answer has to be
  // entered here.
  EXPECT_EQ(longestSentence, 39u);
  EXPECT_EQ(longestAnswer, 10u);
}

}  // namespace
}  // namespace manyfold
