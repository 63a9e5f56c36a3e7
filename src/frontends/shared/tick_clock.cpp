/*
 * Turns the steady clock into whole ticks since the TickClock was made, and tick deadlines back
 * into waits or absolute moments. kNoDeadline becomes an empty optional, which
 * millisecondsCovering in turn makes -1. sleepUntil hands a moment to the kernel through
 * monotonicTime.
 */
#include "frontends/shared/tick_clock.h"

#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace manyfold {

Ticks TickClock::now() const {
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / kTickDuration.count();
}

std::optional<std::chrono::microseconds> TickClock::timeUntil(Ticks deadline) const {
  if (deadline == kNoDeadline) return std::nullopt;
  // now() rounds down, so the wait may overrun the deadline by less than a tick but never falls
  // short.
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
  // Capped before rounding up, so the count fits an int; 1001 microseconds give 2 milliseconds.
  const auto covered = std::chrono::ceil<std::chrono::milliseconds>(std::min(*wait, kLongestWait));
  return static_cast<int>(covered.count());
}

void sleepUntil(std::chrono::steady_clock::time_point moment) {
  const timespec deadline = monotonicTime(moment);
  // The deadline is absolute, so starting again after a signal does not lengthen the sleep.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

// The steady clock counts CLOCK_MONOTONIC, so its time points are the kernel's absolute deadlines.
timespec monotonicTime(std::chrono::steady_clock::time_point moment) {
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  return {static_cast<time_t>(seconds.count()), static_cast<long>((sinceEpoch - seconds).count())};
}

}  // namespace manyfold
