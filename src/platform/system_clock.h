#pragma once
// The machine's wall clock, in local time.
#include "seams/wall_clock.h"

namespace manyfold {

class SystemClock : public WallClock {
 public:
  LocalTime now() override;
};

}  // namespace manyfold
