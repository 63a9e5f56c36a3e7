#pragma once
// A timer on the monotonic clock that becomes readable at an absolute moment: a poll() on it beside the
// keyboard ends at that moment to the nanosecond, however often the poll is interrupted and begun again.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace manyfold {

class DeadlineTimer {
 public:
  // Returns nothing, with the reason in `error`, when the system gives no timer.
  static std::unique_ptr<DeadlineTimer> create(std::string& error);
  ~DeadlineTimer();
  DeadlineTimer(const DeadlineTimer&) = delete;
  DeadlineTimer& operator=(const DeadlineTimer&) = delete;

  // Readable from `moment` on (at once for a moment passed); never readable for nothing.
  void setFor(std::optional<std::chrono::steady_clock::time_point> moment);
  int descriptor() const { return descriptor_; }

 private:
  explicit DeadlineTimer(int descriptor) : descriptor_(descriptor) {}
  int descriptor_;
};

}  // namespace manyfold
