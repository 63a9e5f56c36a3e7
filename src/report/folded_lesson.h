#pragma once
// One score file folded into what the report keeps of it once its text is gone: the student's figures and
// every answer of the lesson in a compact form, from which the items' tallies and the student's own page
// are counted later.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bank/item_bank.h"
#include "report/class_figures.h"

namespace manyfold {

struct FoldedLesson {
  StudentRow row;
  int saves = 0;                // how often the lesson was saved: a later save of the same run has more
  std::uint64_t logDigest = 0;  // the item lines' fingerprint: every save of one lesson run has the same
  std::string answers;          // every item's answers, packed (see unpackedAnswers)
};

// The lesson of a file that was read with `bank`; `fileName` is its name in the class folder ("earlier/BO.KVX").
FoldedLesson foldLesson(const ScoreFileRecords& records, std::string fileName, const ItemBank& bank);

// The items' answers back from their packed form, each with its singular and sentence from `bank`.
std::vector<ItemRecord> unpackedAnswers(std::string_view packed, const ItemBank& bank);

// Whether `later` is a later save than `earlier`: its date and time, then the number of saves.
bool savedLater(const FoldedLesson& later, const FoldedLesson& earlier);

}  // namespace manyfold
