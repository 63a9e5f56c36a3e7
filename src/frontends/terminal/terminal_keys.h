#pragma once
// Turns the bytes a terminal sends into the core's input events: characters, the escape sequences of
// arrows, editing and function keys, F10 and a double Ctrl+T as the teacher key. Bytes that might begin a
// longer sequence are held for a moment, so a lone Esc or a single Ctrl+T still arrives as a key.
#include <string>
#include <string_view>
#include <vector>

#include "screen/keys.h"
#include "screen/ticks.h"

namespace manyfold {

// How long an Esc waits for the rest of an escape sequence before it counts as the Esc key.
inline constexpr Ticks kEscapeWait = kTicksPerSecond / 10;
// The second way to press the teacher key, for terminals that keep F10 for their own menu: Ctrl+T twice
// within this time. A single Ctrl+T is an ordinary key once the time has passed.
inline constexpr char kTeacherChordKey = '\x14';
inline constexpr Ticks kTeacherChordWait = kTicksPerSecond;

class KeyDecoder {
 public:
  // The events that `bytes`, read at tick `now`, complete.
  std::vector<InputEvent> feed(std::string_view bytes, Ticks now);
  // The events whose wait for more bytes has run out by `now`: a lone Esc, a single Ctrl+T, the bytes of a
  // sequence that never finished.
  std::vector<InputEvent> expire(Ticks now);
  // The tick at which expire() will next have something to give, or kNoDeadline.
  Ticks nextExpiry() const;

 private:
  void decode(std::vector<InputEvent>& events, Ticks now);
  void releaseFirstByte(std::vector<InputEvent>& events);

  std::string held_;  // bytes not yet decoded; while waiting, held_ starts with Esc or Ctrl+T
  Ticks heldSince_ = 0;
  bool waiting_ = false;
};

}  // namespace manyfold
