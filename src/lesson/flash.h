#pragma once
// A flash: a text at one place of the screen, shown and blanked in turn. Each state stays at least the
// shortest pause, so that it is seen. With reduced motion the text is shown steadily for the flash's whole
// time instead, and the flash then ends as the blinking one would.
#include <string_view>

#include "lesson/lesson.h"

namespace manyfold {

struct Flash {
  enum class Starts { Shown, Blank };
  int row = 0;
  int column = 0;
  std::string_view text{};   // what the flash shows
  std::string_view blank{};  // what stands in its place between
  Starts starts = Starts::Shown;
  int count = 0;         // shown and blanked this many times
  Ticks stateTicks = 0;  // each state, before the shortest pause is applied
};

// The whole time of the flash, blinking or steady: every state at its length.
Ticks flashTime(const Flash& flash);

// Shows the flash as the lesson's accommodations ask; it ends blank if it started shown, and shown if it
// started blank.
void showFlash(Lesson& lesson, const Flash& flash);

}  // namespace manyfold
