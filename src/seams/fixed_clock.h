#pragma once
// The wall clock's in-memory twin: always the time a test set, and a count of how often it was read.
#include "seams/wall_clock.h"

namespace manyfold {

class FixedClock : public WallClock {
 public:
  LocalTime time{};
  int readings = 0;

  LocalTime now() override {
    ++readings;
    return time;
  }
};

}  // namespace manyfold
