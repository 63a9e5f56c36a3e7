#pragma once
// What a lesson remembers about its students and their answers: the roster with the scores, and one log
// line per item slot that records every answer the moment it is given.
#include <array>
#include <string>
#include <string_view>

#include "bank/item_bank.h"

namespace manyfold {

struct StudentEntry {
  std::string loginName;
  std::string classSection;
  long long score = 0;
};

inline constexpr int kRosterSize = 10;

// What a whole sign-in leaves in an entry: a login name of 1 to this many characters, and one of the class
// sections. (A stop during sign-in may leave any text, as typed.)
inline constexpr std::size_t kLoginNameLength = 8;
inline constexpr std::array<std::string_view, 6> kClassSections{"OPA", "OPB", "OPC", "OPD", "OPE", "OPF"};

struct Roster {
  std::array<StudentEntry, kRosterSize> entries{};
  int studentCount = 0;

  StudentEntry& entry(int number);
  const StudentEntry& entry(int number) const;
};

// The turn after `turnIndex`: the next entry, back to entry 1 after the last; one student keeps the turn.
int nextTurn(int turnIndex, int studentCount);

// The start of every item's log line, appended when the item starts: its number, the singular and the
// sentence with its blank, each followed by its separator.
std::string logSeed(int slot, const NounItem& item);

// One line per slot 1 to 100, only ever appended to within a run.
class ItemLog {
 public:
  void append(int slot, std::string_view text);
  const std::string& line(int slot) const;

 private:
  std::array<std::string, kBankSlots> lines_{};
};

}  // namespace manyfold
