// The key tables of the terminal front end: the escape sequences that xterm, tmux, the Linux console and
// rxvt send for keys without a character, each mapped to its PC scan code, and a byte-by-byte reader of
// escape sequences by the terminal's grammar (control sequences, single shifts, control strings). Modifiers
// are read past: Shift, Ctrl or Alt with a key give the key itself, so F10 with any of them is the teacher key.
#include "frontends/terminal/terminal_keys.h"

#include <algorithm>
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

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }
bool isParameterByte(char byte) { return byte >= 0x30 && byte <= 0x3f; }
bool isIntermediateByte(char byte) { return byte >= 0x20 && byte <= 0x2f; }
bool isFinalByte(char byte) { return byte >= 0x40 && byte <= 0x7e; }

// The first parameter's number; any number past the keys' numbers counts as one past them.
int firstNumber(std::string_view parameters) {
  constexpr int kPastEveryKey = 100;
  int number = 0;
  for (std::size_t at = 0; at < parameters.size() && isDigit(parameters[at]); ++at) {
    number = std::min(number * 10 + (parameters[at] - '0'), kPastEveryKey);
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

// The bytes that begin a control string after Esc: OSC, DCS, SOS, PM and APC.
constexpr char kOperatingSystemCommand = ']';
bool beginsControlString(char byte) { return byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_'; }
constexpr char kBell = '\x07';
constexpr char kStringTerminatorEnd = '\\';  // "Esc \"
// A mouse report in the oldest form, "Esc [ M", is followed by three bytes of button and place.
constexpr int kMouseReportBytes = 3;

}  // namespace

std::vector<InputEvent> KeyDecoder::feed(std::string_view bytes, Ticks now) {
  std::vector<InputEvent> events = expire(now);
  account_.read += bytes.size();
  for (std::size_t at = 0; at < bytes.size(); ++at) decode(bytes, at, events, now);
  return events;
}

std::vector<InputEvent> KeyDecoder::expire(Ticks now) {
  std::vector<InputEvent> events;
  if (state_ == State::Ground || now < nextExpiry()) return events;
  if (state_ == State::Escape) {
    finishAsKeys(events, InputEvent::of(characterKey(kEscape)));
  } else if (state_ == State::Chord) {
    finishAsKey(events, InputEvent::of(characterKey(kTeacherChordKey)));
  } else {
    finishDropped();
  }
  return events;
}

Ticks KeyDecoder::nextExpiry() const {
  if (state_ == State::Ground) return kNoDeadline;
  return startedAt_ + (state_ == State::Chord ? kTeacherChordWait : kEscapeWait);
}

// One byte, `bytes[at]`, in the state the bytes before it left. A byte that breaks a sequence off ends it
// and is then read afresh.
void KeyDecoder::decode(std::string_view bytes, std::size_t at, std::vector<InputEvent>& events, Ticks now) {
  const char byte = bytes[at];
  bool taken = true;
  switch (state_) {
    case State::Ground: inGround(byte, events, now); break;
    case State::Escape: inEscape(byte, events, now); break;
    case State::EscapeIntermediate:
      taken = isIntermediateByte(byte) || (byte >= 0x30 && byte <= 0x7e);
      if (taken) hold();
      if (taken && !isIntermediateByte(byte)) finishDropped();
      break;
    case State::ControlSequence: taken = inControlSequence(bytes, at, events); break;
    case State::ConsoleKey:
      taken = isFinalByte(byte);
      if (taken) {
        hold();
        finishWith(events, letteredKey(kConsoleFunctionKeys, byte));
      }
      break;
    case State::SingleShift: taken = inSingleShift(byte, events); break;
    case State::MouseReport:
      hold();
      if (--mouseBytesLeft_ == 0) finishDropped();
      break;
    case State::ControlString: inControlString(byte, events, now); break;
    case State::Chord: taken = inChord(byte, events); break;
  }
  if (taken) return;
  if (state_ != State::Ground) finishDropped();
  decode(bytes, at, events, now);
}

void KeyDecoder::inGround(char byte, std::vector<InputEvent>& events, Ticks now) {
  if (byte == kEscapeByte || byte == kTeacherChordKey) {
    begin(byte == kEscapeByte ? State::Escape : State::Chord, now);
    hold();
    return;
  }
  events.push_back(eventForByte(byte));
  ++account_.keyed;
}

// After Esc: the introducer of a longer sequence, a second Esc (Alt before a key's sequence), a character
// (Alt with it: dropped, as xterm does), or a control byte, after which the Esc was a key of its own.
void KeyDecoder::inEscape(char byte, std::vector<InputEvent>& events, Ticks now) {
  if (byte == '[' || byte == 'O') {
    hold();
    moveTo(byte == '[' ? State::ControlSequence : State::SingleShift);
  } else if (beginsControlString(byte)) {
    hold();
    moveTo(State::ControlString);
    stringEnd_ = byte == kOperatingSystemCommand ? StringEnd::TerminatorOrBell : StringEnd::TerminatorOnly;
  } else if (byte == kEscapeByte) {
    if (account_.held > 1) {  // a third Esc: the first one was the Esc key
      events.push_back(InputEvent::of(characterKey(kEscape)));
      ++account_.keyed;
      --account_.held;
      startedAt_ = now;
    }
    hold();
  } else if (isIntermediateByte(byte)) {
    hold();
    moveTo(State::EscapeIntermediate);
  } else if (byte >= 0x30 && byte <= 0x7e) {
    hold();
    finishDropped();
  } else {
    finishAsKeys(events, InputEvent::of(characterKey(kEscape)));
    inGround(byte, events, now);
  }
}

// "Esc [", parameter bytes, intermediate bytes, a final byte; or the console's "Esc [ [" and a letter. rxvt
// ends its shifted editing keys in "$", read as a final byte unless a final byte follows it at once.
bool KeyDecoder::inControlSequence(std::string_view bytes, std::size_t at, std::vector<InputEvent>& events) {
  const char byte = bytes[at];
  const bool dollarEnds = byte == '$' && !hasIntermediate_ && !(at + 1 < bytes.size() && isFinalByte(bytes[at + 1]));
  if (byte == '[' && bodyLength_ == 0) {
    hold();
    moveTo(State::ConsoleKey);
  } else if (isParameterByte(byte)) {
    hold();
    ++bodyLength_;
    notAKey_ = notAKey_ || hasIntermediate_;
    collectParameter(byte);
  } else if (isIntermediateByte(byte) && !dollarEnds) {
    hold();
    ++bodyLength_;
    hasIntermediate_ = true;
  } else if (byte == 'M' && bodyLength_ == 0) {
    hold();
    moveTo(State::MouseReport);
    mouseBytesLeft_ = kMouseReportBytes;
  } else if (isFinalByte(byte) || dollarEnds) {
    hold();
    finishWith(events, hasIntermediate_ ? std::nullopt : controlSequenceKey(parameters_, byte));
  } else {
    return false;
  }
  return true;
}

// "Esc O" and one character; older xterms put a modifier number before it ("Esc O 2 P" for Shift+F1).
bool KeyDecoder::inSingleShift(char byte, std::vector<InputEvent>& events) {
  if (byte < 0x20 || byte > 0x7e) return false;
  hold();
  if (isDigit(byte) || byte == ';') {
    collectParameter(byte);
  } else {
    finishWith(events, isFinalByte(byte) ? letteredKey(kLetteredKeys, byte) : std::nullopt);
  }
  return true;
}

// A string runs to "Esc \" (or BEL, for the strings that allow it); nothing of it is kept. An Esc followed
// by anything else ends the string and begins a sequence of its own.
void KeyDecoder::inControlString(char byte, std::vector<InputEvent>& events, Ticks now) {
  if (stringEscape_) {
    if (byte == kStringTerminatorEnd) {
      hold();
      finishDropped();
      return;
    }
    --account_.held;
    finishDropped();
    begin(State::Escape, now);
    hold();
    inEscape(byte, events, now);
    return;
  }
  hold();
  if (byte == kEscapeByte) {
    stringEscape_ = true;
  } else if (byte == kBell && stringEnd_ == StringEnd::TerminatorOrBell) {
    finishDropped();
  }
}

bool KeyDecoder::inChord(char byte, std::vector<InputEvent>& events) {
  if (byte != kTeacherChordKey) {
    finishAsKey(events, InputEvent::of(characterKey(kTeacherChordKey)));
    return false;
  }
  hold();
  finishAsKey(events, InputEvent::teacherKey());
  return true;
}

void KeyDecoder::begin(State state, Ticks now) {
  moveTo(state);
  startedAt_ = now;
}

void KeyDecoder::moveTo(State state) {
  state_ = state;
  parameters_.clear();
  notAKey_ = false;
  hasIntermediate_ = false;
  stringEscape_ = false;
  bodyLength_ = 0;
}

void KeyDecoder::collectParameter(char byte) {
  if (parameters_.size() < kLongestParameters) {
    parameters_ += byte;
  } else {
    notAKey_ = true;
  }
}

void KeyDecoder::finishWith(std::vector<InputEvent>& events, std::optional<std::uint8_t> scanCode) {
  if (scanCode && !notAKey_) {
    finishAsKey(events, eventForScanCode(*scanCode));
  } else {
    finishDropped();
  }
}

void KeyDecoder::finishAsKey(std::vector<InputEvent>& events, InputEvent event) {
  events.push_back(event);
  account_.keyed += account_.held;
  account_.held = 0;
  moveTo(State::Ground);
}

// Each held Esc is the Esc key.
void KeyDecoder::finishAsKeys(std::vector<InputEvent>& events, InputEvent event) {
  events.insert(events.end(), account_.held, event);
  account_.keyed += account_.held;
  account_.held = 0;
  moveTo(State::Ground);
}

void KeyDecoder::finishDropped() {
  account_.dropped += account_.held;
  account_.held = 0;
  moveTo(State::Ground);
}

}  // namespace manyfold
