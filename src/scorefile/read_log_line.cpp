// A log line, piece by piece in the order the lesson appends them: the seed, the spelling tries, the
// pronunciation tries, the sentence tries. The line may end after any whole piece.
#include "scorefile/read_log_line.h"

#include <string>
#include <utility>

#include "bank/records.h"
#include "scorefile/score_grammar.h"
#include "scorefile/text_pieces.h"
#include "screen/number_text.h"

namespace manyfold {

namespace {
// A typed line is followed by a space and then its verdict.
constexpr std::string_view kRightTyped = kRightTypedVerdict;
constexpr std::string_view kWrongTyped = kWrongTypedVerdict;

// A stopped marker's position as the log has it: the sign place, one digit 1 to 4, a space.
std::optional<int> consumeChoice(std::string_view& text) {
  if (text.size() < 3 || text[0] != ' ' || text[1] < '1' || text[1] > '4' || text[2] != ' ') return std::nullopt;
  const int choice = text[1] - '0';
  text.remove_prefix(3);
  return choice;
}

const char* questionName(ItemQuestion question) {
  return question == ItemQuestion::Spelling ? "spelling" : "pronunciation";
}

enum class QuestionEnd { RightAnswer, LineEnds };

// The tries of one category question, up to its "RIGHT//" or the end of the line.
ReadResult<QuestionEnd> consumeChoiceAttempts(std::string_view& text, ItemQuestion question,
                                              std::vector<ChoiceAttempt>& attempts) {
  while (!text.empty()) {
    const std::optional<int> choice = consumeChoice(text);
    if (!choice)
      return readProblem<QuestionEnd>(std::string("the ") + questionName(question) + " answer is not 1 to 4");
    attempts.push_back({*choice, std::nullopt});
    if (text.empty()) break;
    if (consume(text, kRightChoiceMark)) {
      attempts.back().verdict = Verdict::Right;
      return {QuestionEnd::RightAnswer, ""};
    }
    if (!consume(text, kWrongChoiceMark)) {
      return readProblem<QuestionEnd>(std::string("the ") + questionName(question) +
                                      " answer has no RIGHT// or WRONG//");
    }
    attempts.back().verdict = Verdict::Wrong;
  }
  return {QuestionEnd::LineEnds, ""};
}

// Where the wrong answer starting at `start` ends: at the first " WRONG" after which the answer is not the
// item's answer, or at none.
std::size_t endOfWrongAnswer(std::string_view text, std::size_t start, std::string_view answer) {
  for (std::size_t end = text.find(kWrongTyped, start); end != std::string_view::npos;
       end = text.find(kWrongTyped, end + 1)) {
    if (text.substr(start, end - start) != answer) return end;
  }
  return std::string_view::npos;
}
}  // namespace

ReadResult<std::vector<TypedAttempt>> parseTypedAttempts(std::string_view text, std::string_view answer) {
  std::vector<TypedAttempt> attempts;
  if (text.empty()) return {attempts, ""};
  // The last try is told by how the text ends; every try before it was wrong.
  std::optional<Verdict> lastVerdict;
  if (text.ends_with(kRightTyped)) {
    lastVerdict = Verdict::Right;
    text.remove_suffix(kRightTyped.size());
  } else if (text.ends_with(kWrongTyped)) {
    lastVerdict = Verdict::Wrong;
    text.remove_suffix(kWrongTyped.size());
  } else if (text.ends_with(' ')) {
    text.remove_suffix(1);
  } else {
    return readProblem<std::vector<TypedAttempt>>("the sentence answers end in the middle of an answer");
  }
  std::size_t start = 0;
  for (std::size_t end; (end = endOfWrongAnswer(text, start, answer)) != std::string_view::npos;
       start = end + kWrongTyped.size()) {
    attempts.push_back({std::string(text.substr(start, end - start)), Verdict::Wrong});
  }
  attempts.push_back({std::string(text.substr(start)), lastVerdict});
  return {std::move(attempts), ""};
}

ReadResult<ItemRecord> parseLogLine(std::string_view line, int slot, const NounItem& item) {
  if (item.singular.empty() || item.singular == kEndMarker) {
    return readProblem<ItemRecord>("it holds answers, but the lesson has no item " + std::to_string(slot));
  }
  const std::string seed = logSeed(slot, item);
  if (!line.starts_with(numberText(slot) + ". ")) {
    return readProblem<ItemRecord>("it does not start with the number of item " + std::to_string(slot));
  }
  if (!consume(line, seed)) {
    return readProblem<ItemRecord>("it does not start with item " + std::to_string(slot) + ", " + item.singular +
                                   " \"" + item.sentence + "\"");
  }
  ItemRecord record{slot, item.singular, item.sentence, {}, {}, {}, ItemQuestion::Spelling};
  for (ItemQuestion question : {ItemQuestion::Spelling, ItemQuestion::Pronunciation}) {
    record.cutShortIn = question;
    auto& attempts = question == ItemQuestion::Spelling ? record.spelling : record.pronunciation;
    const ReadResult<QuestionEnd> answered = consumeChoiceAttempts(line, question, attempts);
    if (!answered.value) return readProblem<ItemRecord>(answered.problem);
    if (*answered.value == QuestionEnd::LineEnds) return {std::move(record), ""};
  }
  record.cutShortIn = ItemQuestion::Sentence;
  ReadResult<std::vector<TypedAttempt>> typed = parseTypedAttempts(line, item.answer);
  if (!typed.value) return readProblem<ItemRecord>(typed.problem);
  record.typed = std::move(*typed.value);
  if (!record.typed.empty() && record.typed.back().verdict == Verdict::Right) record.cutShortIn.reset();
  return {std::move(record), ""};
}

}  // namespace manyfold
