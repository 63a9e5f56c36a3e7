#pragma once
// What may come to the lesson from outside its front end: the teacher's stop, from the class server a native
// lesson sends to. The screen services look at it at every wait, and a wait then lasts at most
// kOutsideInputLook before it looks again; each key the front end gave is told, so that whoever listens
// knows when the student last pressed one.
#include "screen/ticks.h"

namespace manyfold {

inline constexpr Ticks kOutsideInputLook = kTicksPerSecond / 4;

class OutsideInput {
 public:
  virtual ~OutsideInput() = default;
  // Whether a stop at once was asked for since the last look; each one asked is given once.
  virtual bool stopAtOnceAsked() = 0;
  // A key came from the front end.
  virtual void keyCame() = 0;
};

}  // namespace manyfold
