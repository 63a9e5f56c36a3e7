// The key tables of the terminal front end: the escape sequences that xterm, tmux, the Linux console and
// rxvt send for keys without a character, each mapped to its PC scan code. Modifiers are read past: Shift,
// Ctrl or Alt with a key give the key itself, so F10 with any of them is the teacher key.
#include "frontends/terminal/terminal_keys.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace manyfold {

namespace {

constexpr char kEscapeByte = '\x1b';

constexpr std::uint8_t functionKey(int number) {
  if (number == 11) return scan::kF11;
  if (number == 12) return scan::kF12;
  return static_cast<std::uint8_t>(scan::kF1 + number - 1);
}

// Sequences "Esc [ number ~" (rxvt ends them in "^" with Ctrl, "@" with Ctrl+Shift, "$" with Shift).
struct NumberedKey {
  int number;
  std::uint8_t scanCode;
};
// clang-format off
constexpr NumberedKey kNumberedKeys[] = {
    {1, scan::kHome},      {2, scan::kInsert},    {3, scan::kDelete},    {4, scan::kEnd},
    {5, scan::kPageUp},    {6, scan::kPageDown},  {7, scan::kHome},      {8, scan::kEnd},
    {11, functionKey(1)},  {12, functionKey(2)},  {13, functionKey(3)},  {14, functionKey(4)},
    {15, functionKey(5)},  {17, functionKey(6)},  {18, functionKey(7)},  {19, functionKey(8)},
    {20, functionKey(9)},  {21, functionKey(10)}, {23, functionKey(11)}, {24, functionKey(12)},
    // Shift+F3 to Shift+F10 on the Linux console and rxvt (Shift+F1 and F2 are F11 and F12 there).
    {25, functionKey(3)},  {26, functionKey(4)},  {28, functionKey(5)},  {29, functionKey(6)},
    {31, functionKey(7)},  {32, functionKey(8)},  {33, functionKey(9)},  {34, functionKey(10)},
};
// clang-format on

// Sequences "Esc [ letter" and "Esc O letter", with or without modifier numbers before the letter.
struct LetteredKey {
  char letter;
  std::uint8_t scanCode;
};
// clang-format off
constexpr LetteredKey kLetteredKeys[] = {
    {'A', scan::kUp},       {'B', scan::kDown},     {'C', scan::kRight},    {'D', scan::kLeft},
    {'H', scan::kHome},     {'F', scan::kEnd},      {'P', functionKey(1)},  {'Q', functionKey(2)},
    {'R', functionKey(3)},  {'S', functionKey(4)},
    // rxvt's arrows with Shift ("Esc [ a") or Ctrl ("Esc O a").
    {'a', scan::kUp},       {'b', scan::kDown},     {'c', scan::kRight},    {'d', scan::kLeft},
};
// clang-format on

// The Linux console's F1 to F5: "Esc [ [ A" to "Esc [ [ E".
constexpr LetteredKey kConsoleFunctionKeys[] = {
    {'A', functionKey(1)}, {'B', functionKey(2)}, {'C', functionKey(3)}, {'D', functionKey(4)}, {'E', functionKey(5)},
};

std::optional<std::uint8_t> numberedKey(int number) {
  for (const NumberedKey& key : kNumberedKeys) {
    if (key.number == number) return key.scanCode;
  }
  return std::nullopt;
}

template <std::size_t size>
std::optional<std::uint8_t> letteredKey(const LetteredKey (&table)[size], char letter) {
  for (const LetteredKey& key : table) {
    if (key.letter == letter) return key.scanCode;
  }
  return std::nullopt;
}

enum class Match { Complete, Incomplete, NotASequence };

struct SequenceMatch {
  Match match = Match::NotASequence;
  std::size_t length = 0;
  std::optional<std::uint8_t> scanCode;  // none for a complete sequence of no key we know: it is dropped
};
constexpr SequenceMatch kIncomplete{Match::Incomplete, 0, std::nullopt};
constexpr SequenceMatch kNotASequence{Match::NotASequence, 0, std::nullopt};

// Longer parameter strings are not keys: the Esc was a key of its own.
constexpr std::size_t kLongestParameters = 16;

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }
// "$" ends rxvt's shifted editing keys, so it is read as a final byte, not as an intermediate one.
bool isParameterByte(char byte) { return byte >= 0x20 && byte <= 0x3f && byte != '$'; }
bool isFinalByte(char byte) { return (byte >= 0x40 && byte <= 0x7e) || byte == '$'; }

int firstNumber(std::string_view parameters) {
  int number = 0;
  for (std::size_t at = 0; at < parameters.size() && isDigit(parameters[at]); ++at) {
    number = number * 10 + (parameters[at] - '0');
  }
  return number;
}

std::optional<std::uint8_t> controlSequenceKey(std::string_view parameters, char finalByte) {
  // Sequences with a private marker ("<", "=", ">", "?") are mouse reports and answers, never keys.
  if (!parameters.empty() && !isDigit(parameters.front()) && parameters.front() != ';') return std::nullopt;
  if (finalByte == '~' || finalByte == '^' || finalByte == '@' || finalByte == '$') {
    return numberedKey(firstNumber(parameters));
  }
  return letteredKey(kLetteredKeys, finalByte);
}

// "Esc [", parameters, a final byte; or the console's "Esc [ [" and one letter.
SequenceMatch matchControlSequence(std::string_view bytes) {
  if (bytes.size() < 3) return kIncomplete;
  if (bytes[2] == '[') {
    if (bytes.size() < 4) return kIncomplete;
    return {Match::Complete, 4, letteredKey(kConsoleFunctionKeys, bytes[3])};
  }
  std::size_t end = 2;
  while (end < bytes.size() && isParameterByte(bytes[end])) ++end;
  if (end - 2 > kLongestParameters) return kNotASequence;
  if (end == bytes.size()) return kIncomplete;
  if (!isFinalByte(bytes[end])) return kNotASequence;
  return {Match::Complete, end + 1, controlSequenceKey(bytes.substr(2, end - 2), bytes[end])};
}

// "Esc O", maybe a modifier number (older xterms: "Esc O 2 P" for Shift+F1), a letter.
SequenceMatch matchSingleShiftSequence(std::string_view bytes) {
  std::size_t end = 2;
  while (end < bytes.size() && (isDigit(bytes[end]) || bytes[end] == ';')) ++end;
  if (end - 2 > kLongestParameters) return kNotASequence;
  if (end == bytes.size()) return kIncomplete;
  if (bytes[end] < 0x40 || bytes[end] > 0x7e) return kNotASequence;
  return {Match::Complete, end + 1, letteredKey(kLetteredKeys, bytes[end])};
}

// `bytes` starts with Esc.
SequenceMatch matchSequence(std::string_view bytes) {
  if (bytes.size() < 2) return kIncomplete;
  switch (bytes[1]) {
    case '[': return matchControlSequence(bytes);
    case 'O': return matchSingleShiftSequence(bytes);
    case kEscapeByte: {
      // Alt sent as an Esc before the key's own sequence.
      const SequenceMatch inner = matchSequence(bytes.substr(1));
      if (inner.match == Match::Incomplete) return inner;
      if (inner.match == Match::Complete && inner.scanCode) return {Match::Complete, inner.length + 1, inner.scanCode};
      return kNotASequence;
    }
    default: return kNotASequence;
  }
}

InputEvent eventForScanCode(std::uint8_t scanCode) {
  if (scanCode == scan::kF10) return InputEvent::teacherKey();
  return InputEvent::of(extendedKey(scanCode));
}

// A byte on its own. Ctrl+@ (a zero byte) is character 0 with scan code 3, as on a PC keyboard.
constexpr std::uint8_t kCtrlAtScanCode = 3;

InputEvent eventForByte(char byte) {
  switch (byte) {
    case '\r':
    case '\n': return InputEvent::of(characterKey(kEnter));
    case '\x7f':
    case '\b': return InputEvent::of(characterKey(kBackspace));
    case '\0': return InputEvent::of(extendedKey(kCtrlAtScanCode));
    default: return InputEvent::of(characterKey(byte));
  }
}

}  // namespace

std::vector<InputEvent> KeyDecoder::feed(std::string_view bytes, Ticks now) {
  std::vector<InputEvent> events = expire(now);
  held_.append(bytes);
  decode(events, now);
  return events;
}

std::vector<InputEvent> KeyDecoder::expire(Ticks now) {
  std::vector<InputEvent> events;
  if (waiting_ && now >= nextExpiry()) {
    releaseFirstByte(events);
    decode(events, now);
  }
  return events;
}

Ticks KeyDecoder::nextExpiry() const {
  if (!waiting_) return kNoDeadline;
  return heldSince_ + (held_.front() == kEscapeByte ? kEscapeWait : kTeacherChordWait);
}

void KeyDecoder::decode(std::vector<InputEvent>& events, Ticks now) {
  const auto waitForMore = [&] {
    if (!waiting_) heldSince_ = now;
    waiting_ = true;
  };
  while (!held_.empty()) {
    if (held_.front() == kEscapeByte) {
      const SequenceMatch sequence = matchSequence(held_);
      if (sequence.match == Match::Incomplete) return waitForMore();
      if (sequence.match == Match::NotASequence) {
        releaseFirstByte(events);
        continue;
      }
      if (sequence.scanCode) events.push_back(eventForScanCode(*sequence.scanCode));
      held_.erase(0, sequence.length);
      waiting_ = false;
    } else if (held_.front() == kTeacherChordKey) {
      if (held_.size() < 2) return waitForMore();
      if (held_[1] != kTeacherChordKey) {
        releaseFirstByte(events);
        continue;
      }
      events.push_back(InputEvent::teacherKey());
      held_.erase(0, 2);
      waiting_ = false;
    } else {
      releaseFirstByte(events);
    }
  }
}

void KeyDecoder::releaseFirstByte(std::vector<InputEvent>& events) {
  events.push_back(eventForByte(held_.front()));
  held_.erase(0, 1);
  waiting_ = false;
}

}  // namespace manyfold
