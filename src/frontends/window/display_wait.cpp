// ppoll on the display's socket and an eventfd for wake-ups, with a timeout in nanoseconds.
#include "frontends/window/display_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cstdint>

namespace manyfold {

DisplayWait::DisplayWait() : wakeUpDescriptor_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

DisplayWait::~DisplayWait() {
  if (wakeUpDescriptor_ >= 0) close(wakeUpDescriptor_);
}

void DisplayWait::wakeUp() {
  const std::uint64_t one = 1;
  static_cast<void>(write(wakeUpDescriptor_, &one, sizeof one));
}

void DisplayWait::sleep(Clock::time_point until) {
  std::array<pollfd, 2> watched{{{displayDescriptor_, POLLIN, 0}, {wakeUpDescriptor_, POLLIN, 0}}};
  timespec timeout{};
  const timespec* limit = nullptr;
  if (until != Clock::time_point::max()) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - Clock::now());
    if (left.count() <= 0) return;
    timeout.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
    timeout.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
    limit = &timeout;
  }
  if (ppoll(watched.data(), watched.size(), limit, nullptr) > 0 && watched[1].revents != 0) {
    std::uint64_t count = 0;
    static_cast<void>(read(wakeUpDescriptor_, &count, sizeof count));
  }
}

}  // namespace manyfold
