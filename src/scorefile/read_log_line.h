#pragma once
// Reading one item's log line back into its answers. The item is known from the lesson's bank, so the seed
// is matched whole, however many spaces its sentence holds.
#include <string_view>

#include "bank/item_bank.h"
#include "scorefile/score_records.h"

namespace manyfold {

// The answers in a line that is not empty, for the item of `slot`, or why the line is not that item's.
ReadResult<ItemRecord> parseLogLine(std::string_view line, int slot, const NounItem& item);

// The sentence answers: the text after the pronunciation's "RIGHT//". A typed line may hold anything, " WRONG"
// included, so the text cannot always be split in one way only. It is split at the first " WRONG" that can
// end a wrong answer: one that is not the item's answer (the lesson calls that right). So "A WRONG WRONG" is
// "A" and an empty line, both wrong; "A RIGHT WRONG" is the one wrong answer "A RIGHT".
ReadResult<std::vector<TypedAttempt>> parseTypedAttempts(std::string_view text, std::string_view answer);

}  // namespace manyfold
