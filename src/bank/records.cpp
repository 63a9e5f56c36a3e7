// The roster's entries, the turn rotation and the log lines, numbered from 1 as the lesson numbers them.
#include "bank/records.h"

#include <cassert>

#include "screen/number_text.h"

namespace manyfold {

// Entry 1 is entries[0]. The check is against the roster's capacity of 10, not studentCount, so
// entries beyond the current students can be reached too.
StudentEntry& Roster::entry(int number) {
  assert(number >= 1 && number <= kRosterSize && "roster entry out of range");
  return entries[number - 1];
}

const StudentEntry& Roster::entry(int number) const {
  assert(number >= 1 && number <= kRosterSize && "roster entry out of range");
  return entries[number - 1];
}

// With three students the turns run 1, 2, 3, 1: only a turn equal to the count wraps.
int nextTurn(int turnIndex, int studentCount) {
  if (studentCount == 1) return turnIndex;
  return turnIndex == studentCount ? 1 : turnIndex + 1;
}

std::string logSeed(int slot, const NounItem& item) {
  return numberText(slot) + ". " + item.singular + " " + item.sentence + " ";
}

// Adds no separator of its own; the text must bring it, as logSeed does with its trailing space.
void ItemLog::append(int slot, std::string_view text) {
  assert(slot >= 1 && slot <= kBankSlots && "log slot out of range");
  lines_[slot - 1] += text;
}

const std::string& ItemLog::line(int slot) const {
  assert(slot >= 1 && slot <= kBankSlots && "log slot out of range");
  return lines_[slot - 1];
}

}  // namespace manyfold
