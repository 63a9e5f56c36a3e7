#pragma once
// What the real front ends share about time: the tick count on the machine's steady clock since the front
// end started, and how long to sleep until a tick deadline without ever waking before it.
#include <chrono>
#include <optional>

#include "screen/ticks.h"

namespace manyfold {

class TickClock {
 public:
  // Ticks since the clock was made; never goes back.
  Ticks now() const;
  // The time left until `deadline`: zero once it has come, nothing for kNoDeadline.
  std::optional<std::chrono::microseconds> timeUntil(Ticks deadline) const;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The whole milliseconds that cover a wait, rounded up so that a wake-up never comes before the deadline,
// and at most an hour; -1 for a wait without a deadline.
int millisecondsCovering(std::optional<std::chrono::microseconds> wait);

}  // namespace manyfold
