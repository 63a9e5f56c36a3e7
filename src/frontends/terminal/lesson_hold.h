#pragma once
// While the terminal is too small to show the screen, the lesson holds: its clock stands still, keys are
// dropped (nobody can see what they would answer), a teacher-key press (or a stop at once) is remembered and
// served once the screen is back, and a request to close still goes through at once.
#include <optional>
#include <vector>

#include "screen/keys.h"
#include "screen/ticks.h"

namespace manyfold {

class LessonHold {
 public:
  // Begins a hold at the real tick `now`, unless one is on.
  void hold(Ticks now);
  // Ends a hold at the real tick `now`; returns the teacher-key press remembered during it, if any.
  std::vector<InputEvent> release(Ticks now);
  bool held() const { return heldSince_.has_value(); }

  // What of `events` reaches the lesson now.
  std::vector<InputEvent> pass(const std::vector<InputEvent>& events);

  // The lesson's clock at the real tick `now`: the real ticks less those spent held.
  Ticks lessonTime(Ticks now) const;
  // The real tick at which the lesson's clock reaches `deadline` if no hold comes first.
  Ticks realTime(Ticks deadline) const;

 private:
  std::optional<Ticks> heldSince_;
  Ticks heldTicks_ = 0;
  std::optional<InputEvent> teacherKeyWaiting_;
};

}  // namespace manyfold
