// The score file reader on arbitrary bytes: it never crashes, and it gives either the records or the reason
// they are not a score file, never both and never neither. Records it gives keep to what a lesson can write:
// slots in order from 1 to 100, marker positions from 1 to 4, and one score for every save.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bank/item_bank.h"
#include "fuzz/fuzz_check.h"
#include "scorefile/read_score_file.h"

namespace {

using namespace manyfold;
using fuzz::check;

void checkChoices(const std::vector<ChoiceAttempt>& attempts) {
  for (const ChoiceAttempt& attempt : attempts) check(attempt.choice >= 1 && attempt.choice <= 4, "a choice of 1 to 4");
}

void checkRecords(const ScoreFileRecords& records) {
  int lastSlot = 0;
  for (const ItemRecord& item : records.items) {
    check(item.slot > lastSlot && item.slot <= kBankSlots, "the items' slots are not in order from 1 to 100");
    lastSlot = item.slot;
    checkChoices(item.spelling);
    checkChoices(item.pronunciation);
  }
  const ScoreFileHeader& header = records.header;
  if (header.loginName.empty() && header.classSection.empty()) return;
  const std::size_t group = header.loginName.size() + header.classSection.size();
  check(header.namesSummary.size() == group * header.scores.size(), "the names do not match the saves' scores");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ItemBank bank;
  loadItemBank(bank);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ReadResult<ScoreFileRecords> read = parseScoreFile(bytes, bank);
  check(read.value.has_value() != !read.problem.empty(), "records and a reason, or neither");
  if (read.value) checkRecords(*read.value);
  return 0;
}
