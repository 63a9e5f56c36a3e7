// The blink's phase, counted in half periods from the moment the cursor reached its cell.
#include "frontends/window/cursor_blink.h"

namespace manyfold {

void CursorBlink::follow(std::optional<CellPosition> cell, Clock::time_point now) {
  if (cell == cell_) return;
  cell_ = cell;
  since_ = now;
}

std::optional<CellPosition> CursorBlink::underlineAt(Clock::time_point now) const {
  if (!cell_) return std::nullopt;
  const auto halfPeriods = (now - since_) / kBlinkHalfPeriod;
  if (halfPeriods % 2 != 0) return std::nullopt;
  return cell_;
}

CursorBlink::Clock::time_point CursorBlink::nextChange(Clock::time_point now) const {
  if (!cell_) return Clock::time_point::max();
  const auto halfPeriods = (now - since_) / kBlinkHalfPeriod;
  return since_ + (halfPeriods + 1) * std::chrono::duration_cast<Clock::duration>(kBlinkHalfPeriod);
}

}  // namespace manyfold
