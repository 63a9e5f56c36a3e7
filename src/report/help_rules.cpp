// The rules over the counts: each reads the lesson's items in order, as the lesson gave them.
#include "report/help_rules.h"

#include <algorithm>

namespace manyfold {

// Compared by cross-multiplying, so no share is rounded, and a share right on the limit is not
// below it: at 60 percent, 6 of 10 gives 600 < 600, false, and 5 of 10 gives 500 < 600, true.
bool belowShare(int right, int judged, int belowPercent) {
  return judged >= kFirstTriesToJudge &&
         static_cast<long long>(right) * 100 < static_cast<long long>(belowPercent) * judged;
}

void WrongTryCounter::answer(ItemQuestion question, std::string_view given, Verdict verdict) {
  if (verdict == Verdict::Right) return;
  const auto index = static_cast<std::size_t>(question);
  std::vector<std::string>& wrong = wrong_.at(index);
  ++tries_.all;
  if (std::find(wrong.begin(), wrong.end(), given) == wrong.end()) {
    wrong.emplace_back(given);
    ++tries_.fresh;
    return;
  }
  // A strict comparison, so when two questions tie, the one that reached the count first stays in
  // `repeatedIn`.
  if (++repeated_.at(index) > tries_.repeatedAtOneQuestion) {
    tries_.repeatedAtOneQuestion = repeated_.at(index);
    tries_.repeatedIn = question;
  }
}

std::optional<Struggle> struggleIn(const std::vector<ItemWrongTries>& items) {
  for (std::size_t at = 0; at < items.size(); ++at) {
    if (items[at].fresh >= kStruggleWrongTriesAtOneItem)
      return Struggle{items[at].slot, items[at].slot, items[at].fresh};
    // The run from `at` grows while the slots follow on: slots 4, 5, 6 with 3, 4, 3 new wrong
    // tries give 4 to 6 with 10; slots 4, 5, 7 stop after two.
    std::size_t end = at;
    int wrongTries = 0;
    while (end < items.size() && items[end].fresh >= kStruggleWrongTriesEach &&
           (end == at || items[end].slot == items[end - 1].slot + 1)) {
      wrongTries += items[end].fresh;
      ++end;
    }
    if (end - at >= static_cast<std::size_t>(kStruggleItemsInARow)) {
      return Struggle{items[at].slot, items[end - 1].slot, wrongTries};
    }
  }
  return std::nullopt;
}

std::optional<Guess> guessIn(const std::vector<ItemWrongTries>& items) {
  std::optional<Guess> guess;
  int guessedItems = 0;
  for (const ItemWrongTries& item : items) {
    if (item.repeatedAtOneQuestion < kGuessRepeatsAtOneQuestion) continue;
    ++guessedItems;
    // A tie keeps the earlier item; the number of items is filled in after the loop, when it is
    // complete.
    if (!guess || item.repeatedAtOneQuestion > guess->repeats) {
      guess = Guess{item.slot, item.repeatedIn, item.repeatedAtOneQuestion, item.all, 0};
    }
  }
  if (guess) guess->items = guessedItems;
  return guess;
}

bool behindMedian(int reached, double medianReached, int students) {
  return students >= kBehindFewestStudents && reached * 100.0 < medianReached * kBehindPercentOfMedian &&
         medianReached - reached >= kBehindItemsShort;
}

double medianOf(std::vector<int> values) {
  if (values.empty()) return 0;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
  const int upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  // nth_element leaves nothing larger before the middle, so the largest there is the lower middle
  // value: 1, 9, 3, 4 gives 4 and 3, hence 3.5.
  const int lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
  return (lower + upper) / 2.0;
}

}  // namespace manyfold
