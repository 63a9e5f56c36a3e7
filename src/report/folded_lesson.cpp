// Packing a lesson's answers: per item its slot, where it stopped, and each try as a byte (the position and
// the verdict) or, for a typed try, its verdict, then its length and letters unless it is the item's answer. Counts and
// lengths are written in seven-bit groups, so no lesson, however many tries it holds, is cut.
#include "report/folded_lesson.h"

#include <tuple>

namespace manyfold {

namespace {

enum : unsigned char { kNoVerdict = 0, kRight = 1, kWrong = 2 };
// Set in a typed try's verdict byte when the line typed is the item's answer, which is then not written.
constexpr unsigned char kTheAnswer = 0x10;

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

void packChoices(std::string& packed, const std::vector<ChoiceAttempt>& attempts) {
  putCount(packed, attempts.size());
  for (const ChoiceAttempt& attempt : attempts) {
    packed += static_cast<char>(attempt.choice | (verdictCode(attempt.verdict) << 4));
  }
}

std::vector<ChoiceAttempt> unpackChoices(Unpacker& unpacker) {
  std::vector<ChoiceAttempt> attempts(unpacker.count());
  for (ChoiceAttempt& attempt : attempts) {
    const unsigned char code = unpacker.byte();
    attempt = {code & 0x0f, verdictOf(static_cast<unsigned char>(code >> 4))};
  }
  return attempts;
}

std::string packed(const std::vector<ItemRecord>& items, const ItemBank& bank) {
  std::string packed;
  for (const ItemRecord& item : items) {
    const std::string& answer = bank.slot(item.slot).answer;
    packed += static_cast<char>(item.slot);
    packed += static_cast<char>(item.cutShortIn ? 1 + static_cast<int>(*item.cutShortIn) : 0);
    packChoices(packed, item.spelling);
    packChoices(packed, item.pronunciation);
    putCount(packed, item.typed.size());
    for (const TypedAttempt& attempt : item.typed) {
      const bool theAnswer = attempt.typed == answer;
      packed += static_cast<char>(verdictCode(attempt.verdict) | (theAnswer ? kTheAnswer : 0));
      if (theAnswer) continue;
      putCount(packed, attempt.typed.size());
      packed += attempt.typed;
    }
  }
  packed.shrink_to_fit();
  return packed;
}

// FNV-1a over the item lines as read: the same lesson saved again gives the same records.
std::uint64_t digestOf(std::string_view packedAnswers) {
  std::uint64_t digest = 14695981039346656037ull;
  for (char byte : packedAnswers) digest = (digest ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
  return digest;
}

}  // namespace

FoldedLesson foldLesson(const ScoreFileRecords& records, std::string fileName, const ItemBank& bank) {
  FoldedLesson lesson{studentRow(records, std::move(fileName)), 0, 0, packed(records.items, bank)};
  lesson.saves = static_cast<int>(records.header.scores.size());
  lesson.logDigest = digestOf(lesson.answers);
  return lesson;
}

std::vector<ItemRecord> unpackedAnswers(std::string_view packedAnswers, const ItemBank& bank) {
  std::vector<ItemRecord> items;
  Unpacker unpacker(packedAnswers);
  while (!unpacker.done()) {
    ItemRecord item;
    item.slot = unpacker.byte();
    const unsigned char cut = unpacker.byte();
    if (cut > 0) item.cutShortIn = static_cast<ItemQuestion>(cut - 1);
    item.spelling = unpackChoices(unpacker);
    item.pronunciation = unpackChoices(unpacker);
    item.typed.resize(unpacker.count());
    const NounItem& noun = bank.slot(item.slot);
    for (TypedAttempt& attempt : item.typed) {
      const unsigned char code = unpacker.byte();
      attempt.verdict = verdictOf(static_cast<unsigned char>(code & ~kTheAnswer));
      attempt.typed = (code & kTheAnswer) != 0 ? noun.answer : unpacker.text(unpacker.count());
    }
    item.singular = noun.singular;
    item.sentence = noun.sentence;
    items.push_back(std::move(item));
  }
  return items;
}

bool savedLater(const FoldedLesson& later, const FoldedLesson& earlier) {
  return std::tuple(later.row.date, later.row.time, later.saves) >
         std::tuple(earlier.row.date, earlier.row.time, earlier.saves);
}

}  // namespace manyfold
