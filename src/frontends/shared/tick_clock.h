#pragma once
// What the real front ends share about time: the tick count on the machine's steady clock since the front
// end started, the moment a tick deadline comes, and how long to sleep until it without ever waking before.
#include <chrono>
#include <ctime>
#include <optional>

#include "screen/ticks.h"

namespace manyfold {

class TickClock {
 public:
  // Ticks since the clock was made; never goes back.
  Ticks now() const;
  // The time left until `deadline`: zero once it has come, nothing for kNoDeadline.
  std::optional<std::chrono::microseconds> timeUntil(Ticks deadline) const;
  // The moment the count reaches `tick`, for a timer that sleeps until an absolute time; nothing for
  // kNoDeadline.
  std::optional<std::chrono::steady_clock::time_point> momentOf(Ticks tick) const;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Lets this thread's timed sleeps end within a microsecond of their deadline rather than the kernel's
// default 50 microseconds; threads started afterwards inherit it.
void lowerTimerSlack();

// The whole milliseconds that cover a wait, rounded up so that a wake-up never comes before the deadline,
// and at most an hour; -1 for a wait without a deadline.
int millisecondsCovering(std::optional<std::chrono::microseconds> wait);

// Sleeps until that moment, to the nanosecond as the kernel allows; at once if it has passed.
void sleepUntil(std::chrono::steady_clock::time_point moment);

// The moment as the kernel's CLOCK_MONOTONIC time, which the steady clock counts: for absolute timers.
timespec monotonicTime(std::chrono::steady_clock::time_point moment);

}  // namespace manyfold
