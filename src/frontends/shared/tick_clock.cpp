#include "frontends/shared/tick_clock.h"

#include <sys/prctl.h>

#include <algorithm>

namespace manyfold {

Ticks TickClock::now() const {
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / kTickDuration.count();
}

std::optional<std::chrono::microseconds> TickClock::timeUntil(Ticks deadline) const {
  if (deadline == kNoDeadline) return std::nullopt;
  const Ticks left = std::max<Ticks>(0, deadline - now());
  return left * kTickDuration;
}

std::optional<std::chrono::steady_clock::time_point> TickClock::momentOf(Ticks tick) const {
  if (tick == kNoDeadline) return std::nullopt;
  return start_ + tick * kTickDuration;
}

void lowerTimerSlack() {
  constexpr unsigned long kSlackNanoseconds = 1000;
  prctl(PR_SET_TIMERSLACK, kSlackNanoseconds);
}

int millisecondsCovering(std::optional<std::chrono::microseconds> wait) {
  if (!wait) return -1;
  constexpr std::chrono::microseconds kLongestWait = std::chrono::hours(1);
  const auto covered = std::chrono::ceil<std::chrono::milliseconds>(std::min(*wait, kLongestWait));
  return static_cast<int>(covered.count());
}

}  // namespace manyfold
