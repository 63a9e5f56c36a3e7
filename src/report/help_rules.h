#pragma once
// When a student needs the teacher, in one place for the class report and the class server's live view: the
// thresholds and the rules over them, as plain functions of counts that a score file or a lesson's notes
// give. docs/needs-help.md says the same for teachers; the report prints each rule beside its list.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scorefile/score_records.h"

namespace manyfold {

// Below this share right at the first try in a question type, a student needs help (--below changes it).
inline constexpr int kDefaultBelowPercent = 60;
// A question type's share counts only with at least this many first tries at it that got their verdict:
// fewer say too little about the student.
inline constexpr int kFirstTriesToJudge = 10;

// Struggling: this many wrong tries or more at one item (each a new wrong answer, not one given again) ...
inline constexpr int kStruggleWrongTriesAtOneItem = 6;
// ... or at least this many new wrong tries at each of this many items in a row.
inline constexpr int kStruggleWrongTriesEach = 3;
inline constexpr int kStruggleItemsInARow = 3;

// Guessing, as far as the answers show it: a wrong answer given again at the same question after the lesson
// said it was wrong, this many times or more at one question. A student who reads "WRONG" never picks that
// answer again; one who cycles through the choices, or presses at every stop of the marker, does.
inline constexpr int kGuessRepeatsAtOneQuestion = 3;

// Behind: fewer items reached than this share of the median of the students of the same lesson (the same
// class section on the same day) ...
inline constexpr int kBehindPercentOfMedian = 50;
// ... and at least this many items fewer than that median ...
inline constexpr int kBehindItemsShort = 5;
// ... in a lesson of at least this many students (fewer give no median to go by).
inline constexpr int kBehindFewestStudents = 5;

// Whether a share of `right` of `judged` first tries is below `belowPercent`, counted only when `judged` is
// enough to judge.
bool belowShare(int right, int judged, int belowPercent);

// One item's wrong tries as the rules count them.
struct ItemWrongTries {
  int slot = 0;
  int fresh = 0;                  // wrong answers not given at that question before
  int repeatedAtOneQuestion = 0;  // wrong answers given again at one question, the most of the item's three
  ItemQuestion repeatedIn = ItemQuestion::Spelling;  // the question of those
  int all = 0;                                       // every wrong try at the item
  friend bool operator==(const ItemWrongTries&, const ItemWrongTries&) = default;
};

// Counts one item's tries as they come, the same way for a score file's answers and a lesson's live notes.
class WrongTryCounter {
 public:
  explicit WrongTryCounter(int slot) { tries_.slot = slot; }
  // One answer with its verdict: the class word or position chosen, or the line typed.
  void answer(ItemQuestion question, std::string_view given, Verdict verdict);
  const ItemWrongTries& tries() const { return tries_; }

 private:
  ItemWrongTries tries_;
  std::array<std::vector<std::string>, 3> wrong_;  // per question, the wrong answers given so far
  std::array<int, 3> repeated_{};
};

// Where a student struggled: one item (`firstSlot` == `lastSlot`) or a run of items in a row.
struct Struggle {
  int firstSlot = 0;
  int lastSlot = 0;
  int wrongTries = 0;  // the new wrong tries there
  friend bool operator==(const Struggle&, const Struggle&) = default;
};
// The first place of a lesson where the student struggled, over its items in order; none when nowhere.
std::optional<Struggle> struggleIn(const std::vector<ItemWrongTries>& items);

// Where a student guessed: the item and question with the most wrong answers given again.
struct Guess {
  int slot = 0;
  ItemQuestion question = ItemQuestion::Spelling;
  int repeats = 0;     // wrong answers given again there
  int wrongTries = 0;  // every wrong try at that item
  int items = 0;       // items of the lesson where the student guessed so
  friend bool operator==(const Guess&, const Guess&) = default;
};
std::optional<Guess> guessIn(const std::vector<ItemWrongTries>& items);

// Whether a lesson that reached `reached` items (and did not finish) is behind the median of its lesson's
// `students`.
bool behindMedian(int reached, double medianReached, int students);

// The median of the items reached, the mean of the two middle ones for an even count; 0 for none.
double medianOf(std::vector<int> values);

}  // namespace manyfold
