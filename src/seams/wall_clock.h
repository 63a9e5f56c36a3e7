#pragma once
// The wall clock: the local date and time of day, read when a score file is saved. The real clock lives in
// platform/; FixedClock (beside this file) stands in for it in tests.
#include <chrono>

namespace manyfold {

// A local date and time of day, to the millisecond.
using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;

class WallClock {
 public:
  virtual ~WallClock() = default;
  // The current local date and time.
  virtual LocalTime now() = 0;
};

}  // namespace manyfold
