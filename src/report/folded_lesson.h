#pragma once
// One score file folded into what the report keeps of it once its text is gone: the student's figures and
// every answer of the lesson in a compact form, from which the items' tallies, the facts the report's lists
// need (first tries by plural class, the items missed, where the student struggled or guessed), the
// student's own page and the file's text are made again when needed.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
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

// A lesson's first tries at one plural class: a lesson has at most a hundred items.
struct RuleTries {
  std::uint8_t judged = 0;
  std::uint8_t right = 0;
  FirstTries tries() const { return {judged, right}; }
  friend bool operator==(const RuleTries&, const RuleTries&) = default;
};

// What a report keeps of a student's latest lesson for tomorrow's lesson.
struct LessonFacts {
  std::array<RuleTries, kPluralClasses> rules{};  // the first tries at each class's question
  std::bitset<kBankSlots + 1> missedSlots;        // the items with a question missed at the first try
  friend bool operator==(const LessonFacts&, const LessonFacts&) = default;
};

// What a lesson's answers tell of it: the facts above, and where the student struggled or guessed.
struct LessonReading {
  LessonFacts facts;
  std::optional<Struggle> struggle;
  std::optional<Guess> guess;
};

// What a lesson's answers tell of it, counted from them.
LessonReading readLesson(const std::vector<ItemRecord>& items, const ItemBank& bank);

struct FoldedLesson {
  StudentRow row;
  std::vector<long long> scores;  // the score at each save, the first save first
  std::string answers;            // every item's answers, packed (see unpackedAnswers)
  std::string owner;              // the account the file belongs to; empty when not known
  // The run the class server took the file from, when its upload log tells; shared, as a class's lessons
  // are copied often and few have one.
  std::shared_ptr<const LessonRun> run;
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
