#pragma once
// The input cursor's blink: the underline shows for 16 frames of a classic 60 Hz screen and hides for 16,
// about twice a second. It shows at once whenever the cursor reaches a new cell, so every typed letter is
// followed by a visible cursor.
#include <chrono>
#include <optional>

#include "screen/virtual_screen.h"

namespace manyfold {

inline constexpr std::chrono::microseconds kBlinkHalfPeriod{16'000'000 / 60};

class CursorBlink {
 public:
  using Clock = std::chrono::steady_clock;

  // Where the input cursor stands at `now`: nothing while no line is typed.
  void follow(std::optional<CellPosition> cell, Clock::time_point now);
  // The cell whose underline shows at `now`, if any.
  std::optional<CellPosition> underlineAt(Clock::time_point now) const;
  // When the underline next shows or hides after `now`; never without a cursor.
  Clock::time_point nextChange(Clock::time_point now) const;

 private:
  std::optional<CellPosition> cell_;
  Clock::time_point since_;
};

}  // namespace manyfold
