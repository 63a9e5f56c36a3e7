// poll on the display's socket, an eventfd for wake-ups and a timer set to the absolute moment the sleep
// ends, so that a long sleep ends as exactly as a short one.
#include "frontends/window/display_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>

#include "frontends/shared/deadline_timer.h"

namespace manyfold {

namespace {
std::unique_ptr<DeadlineTimer> timerOrNothing() {
  std::string error;
  return DeadlineTimer::create(error);
}

timespec relativeTimeout(DisplayWait::Clock::duration left) {
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  return {static_cast<time_t>(nanoseconds / 1'000'000'000), static_cast<long>(nanoseconds % 1'000'000'000)};
}
}  // namespace

DisplayWait::DisplayWait() : wakeUpDescriptor_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), timer_(timerOrNothing()) {}

DisplayWait::~DisplayWait() {
  if (wakeUpDescriptor_ >= 0) close(wakeUpDescriptor_);
}

void DisplayWait::wakeUp() {
  const std::uint64_t one = 1;
  // A counter that cannot take one more wake-up already wakes the wait.
  [[maybe_unused]] const ssize_t written = write(wakeUpDescriptor_, &one, sizeof one);
}

// Without a timer (the system gave none) the poll's own timeout stands in, a little less exact.
void DisplayWait::sleep(Clock::time_point until) {
  const bool limited = until != Clock::time_point::max();
  if (limited && until <= Clock::now()) return;
  const int timerDescriptor = timer_ ? timer_->descriptor() : -1;
  std::array<pollfd, 3> watched{
      {{displayDescriptor_, POLLIN, 0}, {wakeUpDescriptor_, POLLIN, 0}, {timerDescriptor, POLLIN, 0}}};
  timespec timeout{};
  const timespec* limit = nullptr;
  if (timer_) {
    timer_->setFor(limited ? std::optional(until) : std::nullopt);
  } else if (limited) {
    timeout = relativeTimeout(until - Clock::now());
    limit = &timeout;
  }
  if (ppoll(watched.data(), watched.size(), limit, nullptr) > 0 && watched[1].revents != 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t drained = read(wakeUpDescriptor_, &count, sizeof count);
  }
}

}  // namespace manyfold
