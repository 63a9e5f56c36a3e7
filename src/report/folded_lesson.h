#pragma once
// One score file folded into what the report keeps of it once its text is gone: the student's figures, the
// facts the report's lists need (first tries by plural class, the items missed, where the student struggled
// or guessed), and every answer of the lesson in a compact form, from which the items' tallies, the
// student's own page and the file's text are made again when needed.
#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/item_bank.h"
#include "report/class_figures.h"
#include "report/help_rules.h"
#include "report/upload_log.h"

namespace manyfold {

// The plural classes in the order of their first tries in LessonFacts::rules: the four spelling classes,
// then the four sound classes.
inline constexpr std::size_t kPluralClasses = 8;
std::size_t ruleIndex(ItemQuestion question, int code);

struct LessonFacts {
  std::array<FirstTries, kPluralClasses> rules{};  // the first tries at each class's question
  std::bitset<kBankSlots + 1> missedSlots;         // the items with a question missed at the first try
  std::optional<Struggle> struggle;
  std::optional<Guess> guess;
  friend bool operator==(const LessonFacts&, const LessonFacts&) = default;
};

struct FoldedLesson {
  StudentRow row;
  std::vector<long long> scores;  // the score at each save, the first save first
  std::string answers;            // every item's answers, packed (see unpackedAnswers)
  LessonFacts facts;
  std::optional<LessonRun> run;  // the run the class server took the file from, when its upload log tells
};

// The lesson of a file that was read with `bank`; `fileName` is its name in the class folder ("earlier/BO.KVX").
FoldedLesson foldLesson(const ScoreFileRecords& records, std::string fileName, const ItemBank& bank);

// The items' answers back from their packed form, each with its singular and sentence from `bank`.
std::vector<ItemRecord> unpackedAnswers(std::string_view packed, const ItemBank& bank);

// The score file's text again, as the lesson would write it: the same records read back from it.
std::string lessonText(const FoldedLesson& lesson, const ItemBank& bank);

// Whether `later` is a later save than `earlier`: its date and time, then the number of saves.
bool savedLater(const FoldedLesson& later, const FoldedLesson& earlier);

// Whether two lessons of the same student are saves of one run, by the rule the save and the class server
// go by: the later save of a run holds all of the earlier one, and two run ids are always two runs. When
// they are, whether `first` is the later save (the one to keep).
std::optional<bool> sameRun(const FoldedLesson& first, const FoldedLesson& second, const ItemBank& bank);

}  // namespace manyfold
