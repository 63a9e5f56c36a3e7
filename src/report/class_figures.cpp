// Counting over the records: first tries per student and per item, tallies of the wrong answers, the order of
// difficulty, the summary and the bins of the score spread.
#include "report/class_figures.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "bank/item_bank.h"

namespace manyfold {

namespace {

// Counts the first try of a question, when it got its verdict.
template <typename Attempt>
void countFirstTry(FirstTries& tries, const std::vector<Attempt>& attempts) {
  if (attempts.empty() || !attempts.front().verdict) return;
  ++tries.judged;
  if (*attempts.front().verdict == Verdict::Right) ++tries.right;
}

// "MM-DD-YYYY HH:MM:SS" as a text that sorts in time order.
std::string sortableTime(const StudentRow& row) {
  const std::string& date = row.date;
  return date.size() == 10 ? date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + row.time : date + row.time;
}

// Most often first, then in the order of the texts.
std::vector<Tally> talliesOf(const std::map<std::string, int>& counts, std::size_t most) {
  std::vector<Tally> tallies;
  tallies.reserve(counts.size());
  for (const auto& [text, count] : counts) tallies.push_back({text, count});
  std::stable_sort(tallies.begin(), tallies.end(), [](const Tally& a, const Tally& b) { return a.count > b.count; });
  if (tallies.size() > most) tallies.resize(most);
  return tallies;
}

void countWrongChoices(std::map<std::string, int>& counts, const std::vector<ChoiceAttempt>& attempts,
                       const std::array<std::string_view, 4>& classWords) {
  for (const ChoiceAttempt& attempt : attempts) {
    if (attempt.verdict == Verdict::Wrong) ++counts[std::string(classWords.at(attempt.choice - 1))];
  }
}

// 1, 2, 5, 10, 20, 50, ...
long long nextBinWidth(long long width) {
  long long decade = 1;
  while (decade * 10 <= width) decade *= 10;
  return width / decade == 2 ? 5 * decade : 2 * width;
}

int judged(const ItemRow& row) { return row.spelling.judged + row.pronunciation.judged + row.sentence.judged; }

// What an item's rows are counted from, besides the row itself.
struct ItemCounts {
  ItemRow row;
  std::map<std::string, int> wrongSpellings;
  std::map<std::string, int> wrongSounds;
  std::map<std::string, int> wrongWords;
};

}  // namespace

StudentRow studentRow(const ClassFile& file) {
  const ScoreFileHeader& header = file.records.header;
  StudentRow row{file.fileName, header.loginName, header.classSection, header.date, header.time, {}, 0, 0, {}, {}, {}};
  if (!header.scores.empty()) row.lastScore = header.scores.back();
  for (const ItemRecord& item : file.records.items) {
    ++row.itemsReached;
    if (!item.cutShortIn) ++row.itemsFinished;
    countFirstTry(row.spelling, item.spelling);
    countFirstTry(row.pronunciation, item.pronunciation);
    countFirstTry(row.sentence, item.typed);
  }
  return row;
}

std::vector<StudentRow> studentRows(const std::vector<ClassFile>& files) {
  std::vector<StudentRow> rows;
  rows.reserve(files.size());
  for (const ClassFile& file : files) rows.push_back(studentRow(file));
  std::sort(rows.begin(), rows.end(), [](const StudentRow& a, const StudentRow& b) {
    return std::tuple(a.classSection, a.loginName, sortableTime(a), a.fileName) <
           std::tuple(b.classSection, b.loginName, sortableTime(b), b.fileName);
  });
  return rows;
}

bool harder(const ItemRow& first, const ItemRow& second) {
  // The shares compared as fractions; an item without first tries has a share of none missed.
  const long long firstShare = static_cast<long long>(first.missed()) * std::max(judged(second), 1);
  const long long secondShare = static_cast<long long>(second.missed()) * std::max(judged(first), 1);
  if (firstShare != secondShare) return firstShare > secondShare;
  if (first.missed() != second.missed()) return first.missed() > second.missed();
  return first.slot < second.slot;
}

std::vector<ItemRow> itemRows(const std::vector<ClassFile>& files) {
  std::map<int, ItemCounts> items;
  for (const ClassFile& file : files) {
    for (const ItemRecord& item : file.records.items) {
      ItemCounts& counts = items[item.slot];
      counts.row.slot = item.slot;
      counts.row.singular = item.singular;
      ++counts.row.reached;
      countFirstTry(counts.row.spelling, item.spelling);
      countFirstTry(counts.row.pronunciation, item.pronunciation);
      countFirstTry(counts.row.sentence, item.typed);
      countWrongChoices(counts.wrongSpellings, item.spelling, kSpellingClassWords);
      countWrongChoices(counts.wrongSounds, item.pronunciation, kSoundClassWords);
      for (const TypedAttempt& attempt : item.typed) {
        if (attempt.verdict == Verdict::Wrong) ++counts.wrongWords[attempt.typed];
      }
    }
  }
  std::vector<ItemRow> rows;
  for (auto& [slot, counts] : items) {
    counts.row.wrongSpellings = talliesOf(counts.wrongSpellings, kSpellingClassWords.size());
    counts.row.wrongSounds = talliesOf(counts.wrongSounds, kSoundClassWords.size());
    counts.row.wrongWords = talliesOf(counts.wrongWords, kMostWrongWords);
    rows.push_back(std::move(counts.row));
  }
  std::sort(rows.begin(), rows.end(), harder);
  return rows;
}

ClassSummary classSummary(const std::vector<StudentRow>& students, const std::vector<ItemRow>& hardestFirst) {
  ClassSummary summary;
  for (const StudentRow& student : students) {
    ++(student.lastScore ? summary.students : summary.filesBeforeSignIn);
    summary.itemsFinished += student.itemsFinished;
  }
  for (const ItemRow& item : hardestFirst) {
    if (summary.hardest.size() == kHardestInSummary || item.missed() == 0) break;
    summary.hardest.push_back(item);
  }
  return summary;
}

std::vector<ScoreBin> scoreSpread(const std::vector<StudentRow>& students) {
  std::vector<long long> scores;
  for (const StudentRow& student : students) {
    if (student.lastScore) scores.push_back(*student.lastScore);
  }
  if (scores.empty()) return {};
  const auto [lowest, highest] = std::minmax_element(scores.begin(), scores.end());
  auto binOf = [](long long score, long long width) {
    return score >= 0 ? score / width : -((-score - 1) / width) - 1;
  };
  long long width = 1;
  while (binOf(*highest, width) - binOf(*lowest, width) + 1 > static_cast<long long>(kMostScoreBins)) {
    width = nextBinWidth(width);
  }
  std::vector<ScoreBin> bins;
  for (long long bin = binOf(*lowest, width); bin <= binOf(*highest, width); ++bin) {
    bins.push_back({bin * width, bin * width + width - 1, 0});
  }
  for (long long score : scores) ++bins[static_cast<std::size_t>(binOf(score, width) - binOf(*lowest, width))].students;
  return bins;
}

std::string percentText(const FirstTries& tries) {
  if (tries.judged == 0) return "-";
  return std::to_string((tries.right * 200 + tries.judged) / (2 * tries.judged)) + "%";
}

}  // namespace manyfold
