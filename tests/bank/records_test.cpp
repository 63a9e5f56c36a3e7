// The lesson records: the number text of the log, the turn rotation, and log lines that only grow.
#include "bank/records.h"

#include <gtest/gtest.h>

#include "screen/number_text.h"

namespace manyfold {
namespace {

TEST(NumberText, GivesASignPlaceThenTheDigitsAndNoTrailingSpace) {
  const std::pair<long long, const char*> cases[] = {
      {0, " 0"},   {1, " 1"},     {7, " 7"},  {10, " 10"}, {42, " 42"},
      {80, " 80"}, {100, " 100"}, {-1, "-1"}, {-3, "-3"},  {-240, "-240"},
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(numberText(number), text) << number;
}

TEST(NextTurn, OneStudentKeepsTheTurnAndMoreGoRoundInOrder) {
  struct Case {
    int turnIndex;
    int studentCount;
    int next;
  };
  const Case cases[] = {{1, 1, 1}, {1, 3, 2}, {2, 3, 3}, {3, 3, 1}, {10, 10, 1}, {1, 2, 2}, {2, 2, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(nextTurn(c.turnIndex, c.studentCount), c.next) << "turn " << c.turnIndex << " of " << c.studentCount;
  }
}

TEST(ItemLog, EveryLineStartsEmptyAndAppendsGoToTheEndOfTheirOwnSlot) {
  ItemLog log;
  for (int slot = 1; slot <= kBankSlots; ++slot) EXPECT_EQ(log.line(slot), "") << "slot " << slot;
  log.append(1, " 1. BEACH ");
  log.append(100, "last");
  log.append(1, " 1 ");
  log.append(1, "RIGHT//");
  EXPECT_EQ(log.line(1), " 1. BEACH  1 RIGHT//");
  EXPECT_EQ(log.line(2), "");
  EXPECT_EQ(log.line(100), "last");
}

// The lesson numbers its students from 1: each number reaches its own entry, the first to the tenth.
TEST(Roster, NumbersOneToTenReachTheEntriesInOrder) {
  Roster roster;
  for (int number = 1; number <= kRosterSize; ++number) roster.entry(number).score = number * 10LL;
  for (int index = 0; index < kRosterSize; ++index) EXPECT_EQ(roster.entries[index].score, (index + 1) * 10);
  const Roster& readOnly = roster;
  EXPECT_EQ(&readOnly.entry(1), &roster.entries.front());
  EXPECT_EQ(&readOnly.entry(kRosterSize), &roster.entries.back());
}

}  // namespace
}  // namespace manyfold
