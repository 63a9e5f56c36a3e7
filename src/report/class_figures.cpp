// Counting over the records: first tries per lesson and per item, tallies of the wrong answers, the order of
// difficulty, the items by plural class and the bins of the accuracy spread.
#include "report/class_figures.h"

#include <algorithm>
#include <map>

namespace manyfold {

namespace {

// Counts the first try of a question, when it got its verdict (`sign` -1 takes it away again).
template <typename Attempt>
void countFirstTry(FirstTries& tries, const std::vector<Attempt>& attempts, int sign = 1) {
  // The front attempt alone decides, whatever the later tries were; one that got no verdict leaves
  // both numbers as they are.
  if (attempts.empty() || !attempts.front().verdict) return;
  tries.judged += sign;
  if (*attempts.front().verdict == Verdict::Right) tries.right += sign;
}

template <typename Attempt>
bool missedFirstTry(const std::vector<Attempt>& attempts) {
  return !attempts.empty() && attempts.front().verdict == Verdict::Wrong;
}

// "MM-DD-YYYY" as "YYYY-MM-DD", which sorts in time order and every spreadsheet reads as a date.
std::string isoDate(const std::string& date) {
  // Length is the one thing checked: "03-09-2024" gives "2024-03-09", and text of another length
  // comes back unchanged.
  return date.size() == 10 ? date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2) : date;
}

// Most often first, then in the order of the texts; `cut` gets how many were left out.
template <typename Given>
std::vector<Tally> talliesOf(const std::map<std::string, Given>& counts, std::size_t most, int* cut = nullptr) {
  std::vector<Tally> tallies;
  tallies.reserve(counts.size());
  for (const auto& [text, given] : counts) tallies.push_back({text, given.count, given.students});
  // The map hands the texts over in sorted order, and the stable sort keeps that order among equal
  // counts.
  std::stable_sort(tallies.begin(), tallies.end(), [](const Tally& a, const Tally& b) { return a.count > b.count; });
  // Must be worked out before the resize below: five tallies with `most` 3 give 2.
  if (cut) *cut = static_cast<int>(tallies.size() > most ? tallies.size() - most : 0);
  if (tallies.size() > most) tallies.resize(most);
  return tallies;
}

// Adds (or with `sign` -1 takes away) one lesson's wrong answers at a question: each try, and the student
// once for each answer they gave.
template <typename Given>
void countWrongAnswers(std::map<std::string, Given>& counts, const std::vector<std::string>& wrong, int sign) {
  for (std::size_t index = 0; index < wrong.size(); ++index) {
    Given& given = counts[wrong[index]];
    given.count += sign;
    // The search covers the answers before this one and returns the end of that stretch when the
    // text is new. For {"ES", "ES", "S"}, ES gets 2 tries and 1 student, S gets 1 and 1.
    if (std::find(wrong.begin(), wrong.begin() + static_cast<std::ptrdiff_t>(index), wrong[index]) ==
        wrong.begin() + static_cast<std::ptrdiff_t>(index)) {
      given.students += sign;
    }
    // Dropping the entry at zero keeps the answers of lessons taken away out of the tallies. It
    // has to come last, because `given` refers into the erased entry.
    if (given.count == 0) counts.erase(wrong[index]);
  }
}

std::vector<std::string> wrongChoices(const std::vector<ChoiceAttempt>& attempts,
                                      const std::array<std::string_view, 4>& classWords) {
  std::vector<std::string> wrong;
  for (const ChoiceAttempt& attempt : attempts) {
    // A choice outside 1 to 4 has no class word and is passed over; at() would throw for it.
    if (attempt.verdict == Verdict::Wrong && attempt.choice >= 1 && attempt.choice <= 4) {
      wrong.emplace_back(classWords.at(static_cast<std::size_t>(attempt.choice - 1)));
    }
  }
  return wrong;
}

std::vector<std::string> wrongWordsOf(const std::vector<TypedAttempt>& attempts) {
  std::vector<std::string> wrong;
  for (const TypedAttempt& attempt : attempts) {
    if (attempt.verdict == Verdict::Wrong) wrong.push_back(attempt.typed);
  }
  return wrong;
}

// The harder of two items' first tries: a larger share missed (an item without first tries has none), then
// more missed, then the earlier item.
bool harderAt(const FirstTries& first, int firstSlot, const FirstTries& second, int secondSlot) {
  // Cross-multiplying compares the shares without division: 2 missed of 3 against 3 of 5 is 2 * 5
  // = 10 against 3 * 3 = 9, so the first is harder. The 1 in place of a zero `judged` keeps the
  // other item's misses from being multiplied away into a tie.
  const long long firstShare = static_cast<long long>(first.missed()) * std::max(second.judged, 1);
  const long long secondShare = static_cast<long long>(second.missed()) * std::max(first.judged, 1);
  if (firstShare != secondShare) return firstShare > secondShare;
  if (first.missed() != second.missed()) return first.missed() > second.missed();
  // Different slots never tie, so with one row per slot the order does not depend on the sort
  // used.
  return firstSlot < secondSlot;
}

}  // namespace

StudentRow studentRow(const ScoreFileRecords& records, std::string fileName) {
  const ScoreFileHeader& header = records.header;
  StudentRow row{std::move(fileName),
                 header.loginName,
                 header.classSection,
                 isoDate(header.date),
                 header.time,
                 {},
                 0,
                 0,
                 {},
                 {},
                 {}};
  if (!header.scores.empty()) row.lastScore = header.scores.back();
  for (const ItemRecord& item : records.items) {
    ++row.itemsReached;
    if (!item.cutShortIn) ++row.itemsFinished;
    countFirstTry(row.spelling, item.spelling);
    countFirstTry(row.pronunciation, item.pronunciation);
    countFirstTry(row.sentence, item.typed);
  }
  return row;
}

bool harder(const ItemRow& first, const ItemRow& second) {
  return harderAt(first.overall(), first.slot, second.overall(), second.slot);
}

// Adding and taking away run the same steps with the sign turned, so uncounting the very items
// counted before restores the numbers.
void ItemCounter::change(const std::vector<ItemRecord>& items, int sign) {
  for (const ItemRecord& item : items) {
    // Slots index counts_ directly, with element 0 left unused; a slot out of range would reach
    // past it.
    if (item.slot < 1 || item.slot > kBankSlots) continue;
    Counts& counts = counts_[static_cast<std::size_t>(item.slot)];
    counts.row.reached += sign;
    // One missed question or three add the same 1, so missedBy counts lessons, not misses.
    if (missedFirstTry(item.spelling) || missedFirstTry(item.pronunciation) || missedFirstTry(item.typed)) {
      counts.row.missedBy += sign;
    }
    countFirstTry(counts.row.spelling, item.spelling, sign);
    countFirstTry(counts.row.pronunciation, item.pronunciation, sign);
    countFirstTry(counts.row.sentence, item.typed, sign);
    countWrongAnswers(counts.wrongSpellings, wrongChoices(item.spelling, kSpellingClassWords), sign);
    countWrongAnswers(counts.wrongSounds, wrongChoices(item.pronunciation, kSoundClassWords), sign);
    countWrongAnswers(counts.wrongWords, wrongWordsOf(item.typed), sign);
  }
}

std::vector<ItemRow> ItemCounter::rows(const ItemBank& bank) const {
  std::vector<ItemRow> rows;
  for (int slot = 1; slot <= kBankSlots; ++slot) {
    const Counts& counts = counts_[static_cast<std::size_t>(slot)];
    if (counts.row.reached == 0) continue;
    const NounItem& noun = bank.slot(slot);
    // The texts and tallies go into a copy, so the running counts stay as they are and counting
    // can go on after this call.
    ItemRow row = counts.row;
    row.slot = slot;
    row.singular = noun.singular;
    row.plural = noun.plural;
    row.spellingCode = noun.spellingCode;
    row.soundCode = noun.soundCode;
    row.sentenceText = noun.sentence;
    // The keys come from the four class words, so this limit cuts nothing and no cut count is
    // asked for.
    row.wrongSpellings = talliesOf(counts.wrongSpellings, kSpellingClassWords.size());
    row.wrongSounds = talliesOf(counts.wrongSounds, kSoundClassWords.size());
    row.wrongWords = talliesOf(counts.wrongWords, kMostWrongWords, &row.moreWrongWords);
    rows.push_back(std::move(row));
  }
  std::sort(rows.begin(), rows.end(), harder);
  return rows;
}

// Goes through the items once for each of the eight classes and gives a group even for a class
// without items, so the result has eight groups in a fixed order.
std::vector<RuleGroup> ruleGroups(const std::vector<ItemRow>& items) {
  std::vector<RuleGroup> groups;
  for (ItemQuestion question : {ItemQuestion::Spelling, ItemQuestion::Pronunciation}) {
    const bool spelling = question == ItemQuestion::Spelling;
    for (int code = 1; code <= 4; ++code) {
      RuleGroup group{question, code, 0, {}, {}};
      std::vector<const ItemRow*> members;
      for (const ItemRow& item : items) {
        if ((spelling ? item.spellingCode : item.soundCode) != code) continue;
        ++group.items;
        group.tries += spelling ? item.spelling : item.pronunciation;
        members.push_back(&item);
      }
      auto tries = [spelling](const ItemRow* item) { return spelling ? item->spelling : item->pronunciation; };
      // Ranked by this one question's tries, an order that can differ from harder(), which goes by
      // all three questions together.
      std::stable_sort(members.begin(), members.end(), [&](const ItemRow* a, const ItemRow* b) {
        return harderAt(tries(a), a->slot, tries(b), b->slot);
      });
      for (const ItemRow* member : members) {
        // Items with misses sort ahead of those without, so the first one without ends the list,
        // which may stay shorter than the limit.
        if (group.hardest.size() == kHardestInSummary || tries(member).missed() == 0) break;
        group.hardest.push_back(*member);
      }
      groups.push_back(std::move(group));
    }
  }
  return groups;
}

std::string ruleName(const RuleGroup& group) {
  const auto index = static_cast<std::size_t>(group.code - 1);
  return group.question == ItemQuestion::Spelling ? "spelling " + std::string(kSpellingClassWords.at(index))
                                                  : "sound " + std::string(kSoundClassWords.at(index));
}

std::vector<AccuracyBin> accuracySpread(const std::vector<const StudentRow*>& students) {
  std::vector<AccuracyBin> bins;
  bins.reserve(kAccuracyBins);
  for (int bin = 0; bin < kAccuracyBins; ++bin)
    bins.push_back({bin * 10, bin == kAccuracyBins - 1 ? 100 : bin * 10 + 9, 0});
  bool any = false;
  for (const StudentRow* student : students) {
    const std::optional<int> percent = percentOf(student->overall());
    if (!percent) continue;
    any = true;
    // 87 goes to bin 8; 100 / 10 is 10, which the min brings back to bin 9. The percent is already
    // rounded, so 179 of 200 (89.5%) counts as 90 and lands in the last bin.
    ++bins[static_cast<std::size_t>(std::min(*percent / 10, kAccuracyBins - 1))].students;
  }
  return any ? bins : std::vector<AccuracyBin>{};
}

std::optional<int> percentOf(const FirstTries& tries) {
  if (tries.judged <= 0) return std::nullopt;
  // Doubling both sides rounds a half up in whole numbers: 1 of 8, or 12.5%, is (200 + 8) / 16 =
  // 13. long long keeps the product from overflowing.
  return static_cast<int>((static_cast<long long>(tries.right) * 200 + tries.judged) / (2LL * tries.judged));
}

std::string percentText(const FirstTries& tries) {
  const std::optional<int> percent = percentOf(tries);
  return percent ? std::to_string(*percent) + "%" : "-";
}

std::string shareText(const FirstTries& tries) {
  if (tries.judged == 0) return "-";
  return percentText(tries) + " (" + std::to_string(tries.right) + " of " + std::to_string(tries.judged) + ")";
}

}  // namespace manyfold
