#pragma once
// The machine's wall clock, in local time.
#include "scorefile/seams.h"

namespace manyfold {

class SystemClock : public WallClock {
 public:
  LocalTime now() override;
};

}  // namespace manyfold
