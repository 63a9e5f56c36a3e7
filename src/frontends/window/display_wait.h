#pragma once
// The window's sleep on an X display: until the display's connection has something to read, another thread
// asks for a wake-up, or a moment passes, to the nanosecond. Sleeping here rather than in SDL keeps a lost
// connection (which reads as ready for ever) from turning SDL's wait into a spin, and wakes without a round
// trip through the display.
#include <chrono>
#include <memory>

namespace manyfold {

class DeadlineTimer;

class DisplayWait {
 public:
  using Clock = std::chrono::steady_clock;

  DisplayWait();
  ~DisplayWait();
  DisplayWait(const DisplayWait&) = delete;
  DisplayWait& operator=(const DisplayWait&) = delete;

  // The X connection's descriptor; without one (another kind of display) SDL does the waiting.
  void watch(int displayDescriptor) { displayDescriptor_ = displayDescriptor; }
  bool watching() const { return displayDescriptor_ >= 0; }
  // From any thread: ends the sleep under way, or the next one.
  void wakeUp();
  // Until the display has input, a wake-up comes, or `until` passes (time_point::max(): no limit).
  void sleep(Clock::time_point until);

 private:
  int displayDescriptor_ = -1;
  int wakeUpDescriptor_ = -1;
  // Ends the sleep at its moment; a poll's own timeout would be stretched by a thousandth of its length.
  std::unique_ptr<DeadlineTimer> timer_;
};

}  // namespace manyfold
