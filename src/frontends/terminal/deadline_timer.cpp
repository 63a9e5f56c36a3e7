// The timer is a timerfd set to an absolute time on CLOCK_MONOTONIC, the clock that std::chrono's
// steady_clock reads on Linux, so a steady_clock moment is given to it as it is.
#include "frontends/terminal/deadline_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace manyfold {

std::unique_ptr<DeadlineTimer> DeadlineTimer::create(std::string& error) {
  const int descriptor = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (descriptor < 0) {
    error = std::string("cannot make a timer for the lesson's waits: ") + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<DeadlineTimer>(new DeadlineTimer(descriptor));
}

DeadlineTimer::~DeadlineTimer() { close(descriptor_); }

void DeadlineTimer::setFor(std::optional<std::chrono::steady_clock::time_point> moment) {
  itimerspec setting{};  // all zero: disarmed
  if (moment) {
    const auto sinceBoot = std::chrono::duration_cast<std::chrono::nanoseconds>(moment->time_since_epoch());
    // A zero time would disarm the timer; the first nanosecond after boot has long passed anyway.
    const auto nanoseconds = std::max<std::chrono::nanoseconds::rep>(sinceBoot.count(), 1);
    setting.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
    setting.it_value.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
  }
  timerfd_settime(descriptor_, TFD_TIMER_ABSTIME, &setting, nullptr);
}

}  // namespace manyfold
