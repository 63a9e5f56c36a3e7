// The timer is a timerfd set to an absolute time on CLOCK_MONOTONIC, the clock that std::chrono's
// steady_clock reads on Linux, so a steady_clock moment is given to it as it is.
#include "frontends/shared/deadline_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontends/shared/tick_clock.h"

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
  if (moment) setting.it_value = monotonicTime(*moment);
  // A zero time would disarm the timer; the first nanosecond after boot has long passed anyway.
  if (moment && setting.it_value.tv_sec == 0 && setting.it_value.tv_nsec == 0) setting.it_value.tv_nsec = 1;
  timerfd_settime(descriptor_, TFD_TIMER_ABSTIME, &setting, nullptr);
}

}  // namespace manyfold
