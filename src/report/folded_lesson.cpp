// Packing a lesson's answers. Most questions are answered right at the first try, so each item is a byte of
// flags that says which questions were (those then take no more room), where the lesson stopped and whether
// the item follows the one before (its slot is written only when not); every other question is its count of tries and
// each try as a byte (the position and the verdict) or, for a typed try, its verdict and its form: most lines typed are
// the item's answer or one of the mistakes students make with it (the other form of the noun, an "S" too many, lower
// case), which take no more room; any other line follows with its length and letters. Counts and lengths are written in
// seven-bit groups, so no lesson, however many tries it holds, is cut.
#include "report/folded_lesson.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <tuple>

#include "bank/records.h"
#include "scorefile/lesson_save.h"
#include "scorefile/score_file.h"
#include "scorefile/score_grammar.h"
#include "screen/number_text.h"

namespace manyfold {

namespace {

enum : unsigned char { kNoVerdict = 0, kRight = 1, kWrong = 2 };
// A typed try's form, above its verdict in its byte: the line written out, or one made from the item.
enum class TypedForm : unsigned char { Written, Answer, Singular, Plural, AnswerAndS, AnswerInLowerCase };
constexpr int kFormShift = 4;
constexpr unsigned char kVerdictMask = 0x0f;
// An item's flags: where it stopped (0 finished, else the question's number and 1) in the low bits, and a bit
// for each question answered right at once.
constexpr unsigned char kCutMask = 0x03;
constexpr unsigned char kSpellingAtOnce = 0x04;
constexpr unsigned char kSoundAtOnce = 0x08;
constexpr unsigned char kTypedAtOnce = 0x10;
// Set when the item's slot is the one after the item before (slot 1 for the first), and then not written.
constexpr unsigned char kNextSlot = 0x20;
// The spaces the scores summary starts with.
constexpr std::size_t kScoresLead = 40;

unsigned char verdictCode(const std::optional<Verdict>& verdict) {
  if (!verdict) return kNoVerdict;
  return *verdict == Verdict::Right ? kRight : kWrong;
}

std::optional<Verdict> verdictOf(unsigned char code) {
  if (code == kNoVerdict) return std::nullopt;
  return code == kRight ? Verdict::Right : Verdict::Wrong;
}

void putCount(std::string& packed, std::size_t count) {
  while (count >= 0x80) {
    packed += static_cast<char>(0x80 | (count & 0x7f));
    count >>= 7;
  }
  packed += static_cast<char>(count);
}

// Reads what putCount wrote; the text is always the report's own packing.
class Unpacker {
 public:
  explicit Unpacker(std::string_view packed) : packed_(packed) {}
  bool done() const { return at_ >= packed_.size(); }
  unsigned char byte() { return static_cast<unsigned char>(packed_.at(at_++)); }
  std::size_t count() {
    std::size_t count = 0;
    for (int shift = 0;; shift += 7) {
      const unsigned char next = byte();
      count |= static_cast<std::size_t>(next & 0x7f) << shift;
      if ((next & 0x80) == 0) return count;
    }
  }
  std::string text(std::size_t length) {
    std::string text(packed_.substr(at_, length));
    at_ += length;
    return text;
  }

 private:
  std::string_view packed_;
  std::size_t at_ = 0;
};

std::string lowerCase(std::string text) {
  for (char& letter : text) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  return text;
}

// The line of a form made from the item; none for a written one.
std::optional<std::string> typedLine(TypedForm form, const NounItem& noun) {
  switch (form) {
    case TypedForm::Written: return std::nullopt;
    case TypedForm::Answer: return noun.answer;
    case TypedForm::Singular: return noun.singular;
    case TypedForm::Plural: return noun.plural;
    case TypedForm::AnswerAndS: return noun.answer + "S";
    case TypedForm::AnswerInLowerCase: return lowerCase(noun.answer);
  }
  return std::nullopt;
}

// The form of a line typed, told without making any of the lines (every typed try of a folder passes here).
TypedForm formOf(std::string_view typed, const NounItem& noun) {
  const std::string_view answer = noun.answer;
  if (typed == answer) return TypedForm::Answer;
  if (typed == noun.singular) return TypedForm::Singular;
  if (typed == noun.plural) return TypedForm::Plural;
  if (typed.size() == answer.size() + 1 && typed.starts_with(answer) && typed.back() == 'S')
    return TypedForm::AnswerAndS;
  const bool lower =
      typed.size() == answer.size() && std::equal(typed.begin(), typed.end(), answer.begin(), [](char t, char a) {
        return t == static_cast<char>(std::tolower(static_cast<unsigned char>(a)));
      });
  return lower ? TypedForm::AnswerInLowerCase : TypedForm::Written;
}

bool rightAtOnce(const std::vector<ChoiceAttempt>& attempts) {
  return attempts.size() == 1 && attempts.front().verdict == Verdict::Right;
}

void packChoices(std::string& packed, const std::vector<ChoiceAttempt>& attempts) {
  putCount(packed, attempts.size());
  for (const ChoiceAttempt& attempt : attempts) {
    packed += static_cast<char>(attempt.choice | (verdictCode(attempt.verdict) << 4));
  }
}

std::vector<ChoiceAttempt> unpackChoices(Unpacker& unpacker, bool atOnce, int code) {
  if (atOnce) return {{code, Verdict::Right}};
  std::vector<ChoiceAttempt> attempts(unpacker.count());
  for (ChoiceAttempt& attempt : attempts) {
    const unsigned char byte = unpacker.byte();
    attempt = {byte & 0x0f, verdictOf(static_cast<unsigned char>(byte >> 4))};
  }
  return attempts;
}

void packItem(std::string& packed, const ItemRecord& item, const NounItem& noun, int slotBefore) {
  const bool typedAtOnce =
      item.typed.size() == 1 && item.typed.front().verdict == Verdict::Right && item.typed.front().typed == noun.answer;
  unsigned char flags = item.cutShortIn ? static_cast<unsigned char>(1 + static_cast<int>(*item.cutShortIn)) : 0;
  if (rightAtOnce(item.spelling) && item.spelling.front().choice == noun.spellingCode) flags |= kSpellingAtOnce;
  if (rightAtOnce(item.pronunciation) && item.pronunciation.front().choice == noun.soundCode) flags |= kSoundAtOnce;
  if (typedAtOnce) flags |= kTypedAtOnce;
  if (item.slot == slotBefore + 1) flags |= kNextSlot;
  packed += static_cast<char>(flags);
  if ((flags & kNextSlot) == 0) packed += static_cast<char>(item.slot);
  if ((flags & kSpellingAtOnce) == 0) packChoices(packed, item.spelling);
  if ((flags & kSoundAtOnce) == 0) packChoices(packed, item.pronunciation);
  if (typedAtOnce) return;
  putCount(packed, item.typed.size());
  for (const TypedAttempt& attempt : item.typed) {
    const TypedForm form = formOf(attempt.typed, noun);
    packed += static_cast<char>(verdictCode(attempt.verdict) | (static_cast<unsigned char>(form) << kFormShift));
    if (form != TypedForm::Written) continue;
    putCount(packed, attempt.typed.size());
    packed += attempt.typed;
  }
}

std::string packed(const std::vector<ItemRecord>& items, const ItemBank& bank) {
  std::string packed;
  int slotBefore = 0;
  for (const ItemRecord& item : items) {
    packItem(packed, item, bank.slot(item.slot), slotBefore);
    slotBefore = item.slot;
  }
  packed.shrink_to_fit();
  return packed;
}

std::string_view classWord(ItemQuestion question, int choice) {
  const auto& words = question == ItemQuestion::Spelling ? kSpellingClassWords : kSoundClassWords;
  return choice >= 1 && choice <= 4 ? words.at(static_cast<std::size_t>(choice - 1)) : std::string_view("?");
}

void countRuleTry(RuleTries& tries, const std::vector<ChoiceAttempt>& attempts) {
  if (attempts.empty() || !attempts.front().verdict) return;
  ++tries.judged;
  if (*attempts.front().verdict == Verdict::Right) ++tries.right;
}

template <typename Attempt>
bool missedFirstTry(const std::vector<Attempt>& attempts) {
  return !attempts.empty() && attempts.front().verdict == Verdict::Wrong;
}

}  // namespace

LessonReading readLesson(const std::vector<ItemRecord>& items, const ItemBank& bank) {
  LessonReading reading;
  LessonFacts& facts = reading.facts;
  std::vector<ItemWrongTries> wrongTries;
  wrongTries.reserve(items.size());
  for (const ItemRecord& item : items) {
    const NounItem& noun = bank.slot(item.slot);
    countRuleTry(facts.rules[ruleIndex(ItemQuestion::Spelling, noun.spellingCode)], item.spelling);
    countRuleTry(facts.rules[ruleIndex(ItemQuestion::Pronunciation, noun.soundCode)], item.pronunciation);
    if (missedFirstTry(item.spelling) || missedFirstTry(item.pronunciation) || missedFirstTry(item.typed)) {
      facts.missedSlots.set(static_cast<std::size_t>(item.slot));
    }
    WrongTryCounter counter(item.slot);
    for (const ChoiceAttempt& attempt : item.spelling) {
      if (attempt.verdict)
        counter.answer(ItemQuestion::Spelling, classWord(ItemQuestion::Spelling, attempt.choice), *attempt.verdict);
    }
    for (const ChoiceAttempt& attempt : item.pronunciation) {
      if (attempt.verdict)
        counter.answer(ItemQuestion::Pronunciation, classWord(ItemQuestion::Pronunciation, attempt.choice),
                       *attempt.verdict);
    }
    for (const TypedAttempt& attempt : item.typed) {
      if (attempt.verdict) counter.answer(ItemQuestion::Sentence, attempt.typed, *attempt.verdict);
    }
    wrongTries.push_back(counter.tries());
  }
  reading.struggle = struggleIn(wrongTries);
  reading.guess = guessIn(wrongTries);
  return reading;
}

namespace {

// The item's log line as the lesson appends it: the seed, then every try with its verdict.
std::string logLineOf(const ItemRecord& item, const NounItem& noun) {
  std::string line = logSeed(item.slot, noun);
  for (const auto* attempts : {&item.spelling, &item.pronunciation}) {
    for (const ChoiceAttempt& attempt : *attempts) {
      line += numberText(attempt.choice) + " ";
      if (attempt.verdict) line += *attempt.verdict == Verdict::Right ? kRightChoiceMark : kWrongChoiceMark;
    }
  }
  for (const TypedAttempt& attempt : item.typed) {
    line += attempt.typed + kTypedEnd;
    if (attempt.verdict) line += *attempt.verdict == Verdict::Right ? kRightTypedMark : kWrongTypedMark;
  }
  return line;
}

// "YYYY-MM-DD" back to the header's "MM-DD-YYYY".
std::string headerDate(const std::string& date) {
  return date.size() == 10 ? date.substr(5, 2) + "-" + date.substr(8, 2) + "-" + date.substr(0, 4) : date;
}

}  // namespace

std::size_t ruleIndex(ItemQuestion question, int code) {
  const std::size_t within = code >= 1 && code <= 4 ? static_cast<std::size_t>(code - 1) : 3;
  return question == ItemQuestion::Spelling ? within : 4 + within;
}

FoldedLesson foldLesson(const ScoreFileRecords& records, std::string fileName, const ItemBank& bank) {
  return {studentRow(records, std::move(fileName)), records.header.scores, packed(records.items, bank), {}, nullptr};
}

std::vector<ItemRecord> unpackedAnswers(std::string_view packedAnswers, const ItemBank& bank) {
  std::vector<ItemRecord> items;
  Unpacker unpacker(packedAnswers);
  int slotBefore = 0;
  while (!unpacker.done()) {
    ItemRecord item;
    const unsigned char flags = unpacker.byte();
    item.slot = (flags & kNextSlot) != 0 ? slotBefore + 1 : unpacker.byte();
    slotBefore = item.slot;
    if ((flags & kCutMask) != 0) item.cutShortIn = static_cast<ItemQuestion>((flags & kCutMask) - 1);
    const NounItem& noun = bank.slot(item.slot);
    item.spelling = unpackChoices(unpacker, (flags & kSpellingAtOnce) != 0, noun.spellingCode);
    item.pronunciation = unpackChoices(unpacker, (flags & kSoundAtOnce) != 0, noun.soundCode);
    if ((flags & kTypedAtOnce) != 0) {
      item.typed = {{noun.answer, Verdict::Right}};
    } else {
      item.typed.resize(unpacker.count());
      for (TypedAttempt& attempt : item.typed) {
        const unsigned char code = unpacker.byte();
        attempt.verdict = verdictOf(static_cast<unsigned char>(code & kVerdictMask));
        const std::optional<std::string> line = typedLine(static_cast<TypedForm>(code >> kFormShift), noun);
        attempt.typed = line ? *line : unpacker.text(unpacker.count());
      }
    }
    item.singular = noun.singular;
    item.sentence = noun.sentence;
    items.push_back(std::move(item));
  }
  return items;
}

std::string lessonText(const FoldedLesson& lesson, const ItemBank& bank) {
  const StudentRow& row = lesson.row;
  ScoreHeader header{scoreFileName(row.loginName, row.classSection), {headerDate(row.date), row.time}, {}};
  header.summaries.scoresSummary = std::string(kScoresLead, ' ');
  for (const long long score : lesson.scores) {
    header.summaries.namesSummary += row.loginName + row.classSection;
    header.summaries.scoresSummary +=
        std::string(kScoresGroupStart) + row.loginName + std::string(kScoreMark) + numberText(score);
  }
  ItemLog log;
  for (const ItemRecord& item : unpackedAnswers(lesson.answers, bank)) {
    log.append(item.slot, logLineOf(item, bank.slot(item.slot)));
  }
  std::ostringstream text;
  writeScoreText(text, header, log);
  return text.str();
}

bool savedLater(const FoldedLesson& later, const FoldedLesson& earlier) {
  return std::tuple(later.row.date, later.row.time, later.scores.size()) >
         std::tuple(earlier.row.date, earlier.row.time, earlier.scores.size());
}

std::optional<bool> sameRun(const FoldedLesson& first, const FoldedLesson& second, const ItemBank& bank) {
  // Two runs the class server told apart are two runs; a page that sent no run id made one of each file.
  if (first.run && second.run && (first.run->runId.empty() || first.run->runId != second.run->runId)) {
    return std::nullopt;
  }
  const std::string_view firstRun = first.run ? std::string_view(first.run->runId) : std::string_view{};
  const std::string_view secondRun = second.run ? std::string_view(second.run->runId) : std::string_view{};
  // Every save of a run adds a score: the shorter list of scores begins the longer one, or they are two runs
  // (but for a lesson resumed from its closing save, which only one run id tells).
  const auto& fewer = first.scores.size() <= second.scores.size() ? first.scores : second.scores;
  const auto& more = first.scores.size() <= second.scores.size() ? second.scores : first.scores;
  const bool oneRunId = !firstRun.empty() && firstRun == secondRun;
  if (!oneRunId && !std::equal(fewer.begin(), fewer.end(), more.begin())) return std::nullopt;
  // The same answers and scores hold each other whole (the same file twice, a copy): the save's rule says so
  // without the files' text, and keeps the one there first.
  if (first.scores == second.scores && first.answers == second.answers) return true;
  const StoredComparison comparison =
      compareStored(lessonText(first, bank), lessonText(second, bank), {second.row.loginName, second.row.classSection},
                    firstRun, secondRun);
  if (comparison.relation != StoredRelation::SameLesson) return std::nullopt;
  return comparison.storedIsLater;
}

}  // namespace manyfold
