#pragma once
// Turns the bytes a terminal sends into the core's input events: characters, the escape sequences of
// arrows, editing and function keys, F10 and a double Ctrl+T as the teacher key. Every escape sequence is
// read whole by the terminal's grammar, and one that is no key (a mouse report, an answer, a string, Alt
// with a character) is dropped whole, so none of its bytes reaches the lesson as typed text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/keys.h"
#include "screen/ticks.h"

namespace manyfold {

// How long an escape sequence may take to arrive whole; a lone Esc is the Esc key once this has passed.
inline constexpr Ticks kEscapeWait = kTicksPerSecond / 10;
// The second way to press the teacher key, for terminals that keep F10 for their own menu: Ctrl+T twice
// within this time. A single Ctrl+T is an ordinary key once the time has passed.
inline constexpr char kTeacherChordKey = '\x14';
inline constexpr Ticks kTeacherChordWait = kTicksPerSecond;
// The parameters a key's sequence can have; longer ones are read past, and the sequence is no key.
inline constexpr std::size_t kLongestParameters = 16;

// Where the bytes went: `read` = `keyed` + `dropped` + `held` at every moment.
struct ByteAccount {
  std::uint64_t read = 0;     // every byte fed in
  std::uint64_t keyed = 0;    // bytes of keys and of the teacher key
  std::uint64_t dropped = 0;  // bytes of sequences that are no key
  std::uint64_t held = 0;     // bytes of a sequence not finished yet
};

class KeyDecoder {
 public:
  // The events that `bytes`, read at tick `now`, complete.
  std::vector<InputEvent> feed(std::string_view bytes, Ticks now);
  // The events whose wait for more bytes has run out by `now`: a lone Esc, a single Ctrl+T. A sequence
  // that never finished is dropped.
  std::vector<InputEvent> expire(Ticks now);
  // The tick at which expire() will next have something to do, or kNoDeadline.
  Ticks nextExpiry() const;
  const ByteAccount& account() const { return account_; }

 private:
  enum class State {
    Ground,
    Escape,
    EscapeIntermediate,
    ControlSequence,
    ConsoleKey,
    SingleShift,
    MouseReport,
    ControlString,
    Chord
  };
  // What ends a control string besides "Esc \": BEL too, for the strings that allow it.
  enum class StringEnd { TerminatorOnly, TerminatorOrBell };

  void decode(std::string_view bytes, std::size_t at, std::vector<InputEvent>& events, Ticks now);
  void inGround(char byte, std::vector<InputEvent>& events, Ticks now);
  void inEscape(char byte, std::vector<InputEvent>& events, Ticks now);
  // These return false for a byte that breaks the sequence off.
  bool inControlSequence(std::string_view bytes, std::size_t at, std::vector<InputEvent>& events);
  bool inSingleShift(char byte, std::vector<InputEvent>& events);
  void inControlString(char byte, std::vector<InputEvent>& events, Ticks now);
  bool inChord(char byte, std::vector<InputEvent>& events);

  void begin(State state, Ticks now);
  void moveTo(State state);
  void hold() { ++account_.held; }
  void collectParameter(char byte);
  void finishWith(std::vector<InputEvent>& events, std::optional<std::uint8_t> scanCode);
  void finishAsKey(std::vector<InputEvent>& events, InputEvent event);
  void finishAsKeys(std::vector<InputEvent>& events, InputEvent event);
  void finishDropped();

  State state_ = State::Ground;
  Ticks startedAt_ = 0;  // when the sequence's first byte came
  ByteAccount account_;
  std::string parameters_;      // at most kLongestParameters bytes
  std::size_t bodyLength_ = 0;  // bytes of a control sequence after "Esc ["
  bool hasIntermediate_ = false;
  bool notAKey_ = false;  // the sequence has something that no key's sequence has
  bool stringEscape_ = false;
  StringEnd stringEnd_ = StringEnd::TerminatorOnly;
  int mouseBytesLeft_ = 0;
};

}  // namespace manyfold
