#pragma once
// The class report's figures, as plain functions of the lessons' records: a row per lesson, a row per item
// that anyone reached (hardest first, with its right plural and classes), the items grouped by plural class,
// the share of first tries right, and how the students' accuracy spreads over the class.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bank/item_bank.h"
#include "scorefile/score_records.h"

namespace manyfold {

// First tries at a question: how many got a verdict, and how many of those were right.
struct FirstTries {
  int judged = 0;
  int right = 0;
  int missed() const { return judged - right; }
  FirstTries& operator+=(const FirstTries& more) {
    judged += more.judged;
    right += more.right;
    return *this;
  }
  friend bool operator==(const FirstTries&, const FirstTries&) = default;
};

// One lesson's figures.
struct StudentRow {
  std::string fileName;  // in the class folder; "earlier/..." for a lesson kept in its earlier lessons
  std::string loginName;
  std::string classSection;
  std::string date;                    // "YYYY-MM-DD"
  std::string time;                    // "HH:MM:SS"
  std::optional<long long> lastScore;  // none in a file saved before anyone signed in
  int itemsReached = 0;
  int itemsFinished = 0;
  FirstTries spelling;
  FirstTries pronunciation;
  FirstTries sentence;
  FirstTries overall() const {
    FirstTries all = spelling;
    return (all += pronunciation) += sentence;
  }
  friend bool operator==(const StudentRow&, const StudentRow&) = default;
};

// A wrong answer, how often it was given, and by how many students.
struct Tally {
  std::string text;
  int count = 0;
  int students = 0;
  friend bool operator==(const Tally&, const Tally&) = default;
};

struct ItemRow {
  int slot = 0;
  std::string singular;
  std::string plural;
  int spellingCode = 0;
  int soundCode = 0;
  std::string sentenceText;  // with its blank
  int reached = 0;           // students
  int missedBy = 0;          // students who missed a question of it at the first try
  FirstTries spelling;
  FirstTries pronunciation;
  FirstTries sentence;
  // Every wrong answer counted, most often first; the typed ones cut to the few most often given, with the
  // number of other answers that were cut.
  std::vector<Tally> wrongSpellings;
  std::vector<Tally> wrongSounds;
  std::vector<Tally> wrongWords;
  int moreWrongWords = 0;
  int missed() const { return spelling.missed() + pronunciation.missed() + sentence.missed(); }
  FirstTries overall() const {
    FirstTries all = spelling;
    return (all += pronunciation) += sentence;
  }
  friend bool operator==(const ItemRow&, const ItemRow&) = default;
};

inline constexpr std::size_t kMostWrongWords = 3;
inline constexpr std::size_t kHardestInSummary = 3;

// The figures of one lesson, from its file's records.
StudentRow studentRow(const ScoreFileRecords& records, std::string fileName);

// Whether `first` is harder than `second`: a larger share of its first tries missed, then more of them
// missed, then the earlier item.
bool harder(const ItemRow& first, const ItemRow& second);

// Counts the items of lessons one by one, and takes a lesson away again as exactly (a class kept up to date
// as files come and go); rows() gives a row for every item reached, hardest first.
class ItemCounter {
 public:
  void count(const std::vector<ItemRecord>& items) { change(items, 1); }
  void uncount(const std::vector<ItemRecord>& items) { change(items, -1); }
  std::vector<ItemRow> rows(const ItemBank& bank) const;

 private:
  // A wrong answer's tries and students.
  struct Given {
    int count = 0;
    int students = 0;
  };
  // What an item's row is counted from, besides the row itself.
  struct Counts {
    ItemRow row;
    std::map<std::string, Given> wrongSpellings;
    std::map<std::string, Given> wrongSounds;
    std::map<std::string, Given> wrongWords;
  };
  void change(const std::vector<ItemRecord>& items, int sign);
  std::vector<Counts> counts_ = std::vector<Counts>(kBankSlots + 1);
};

// The items of one plural class, for the question that asks for it.
struct RuleGroup {
  ItemQuestion question = ItemQuestion::Spelling;  // Spelling: the spelling classes; Pronunciation: the sound
  int code = 0;                                    // the class, 1 to 4
  int items = 0;                                   // items of the class that anyone reached
  FirstTries tries;                                // the class's first tries at that question
  std::vector<ItemRow> hardest;                    // the items most missed at that question, at most three
  friend bool operator==(const RuleGroup&, const RuleGroup&) = default;
};
// The four spelling classes, then the four sound classes, each with the items reached in it.
std::vector<RuleGroup> ruleGroups(const std::vector<ItemRow>& items);
// "spelling ES", "sound EZ"
std::string ruleName(const RuleGroup& group);

// Students whose first-try accuracy, in whole tenths of 100%, falls in each bin: 0-9%, ..., 90-100%.
struct AccuracyBin {
  int lowPercent = 0;
  int highPercent = 0;
  int students = 0;
  friend bool operator==(const AccuracyBin&, const AccuracyBin&) = default;
};
inline constexpr int kAccuracyBins = 10;
// Ten bins for the rows that have first tries; empty when none has.
std::vector<AccuracyBin> accuracySpread(const std::vector<const StudentRow*>& students);

// A share in whole percent, rounded half up ("93%"), or "-" when there were no first tries.
std::string percentText(const FirstTries& tries);
// The same share as a number, or none without first tries.
std::optional<int> percentOf(const FirstTries& tries);
// "74% (412 of 560)", or "-"
std::string shareText(const FirstTries& tries);

}  // namespace manyfold
