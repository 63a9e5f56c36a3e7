#pragma once
// The window's own picture: the core's 320x200 screen as ARGB pixels, with the input cursor's underline drawn
// over it, and which rows changed since they were last uploaded. It knows nothing of SDL, so what the window
// uploads can be checked without a display.
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "screen/virtual_screen.h"

namespace manyfold {

// Rows `first` to `first + count - 1` of the picture.
struct RowRun {
  int first = 0;
  int count = 0;
  friend bool operator==(const RowRun&, const RowRun&) = default;
};

class WindowPicture {
 public:
  WindowPicture();

  // Converts the given rows of the screen; the others stay as they were.
  void update(const VirtualScreen& screen, const std::bitset<kScreenHeight>& rows);
  // The underline in that cell's lowest pixel row, or none.
  void showUnderline(std::optional<CellPosition> cell);
  // Every row counts as changed: the texture is uploaded whole.
  void markAllChanged() { changed_.set(); }

  // The runs of rows changed since the last call, top to bottom; they count as uploaded from then on.
  std::vector<RowRun> takeChangedRuns();
  std::span<const std::uint32_t> row(int y) const;
  std::span<const std::uint32_t> rows(RowRun run) const;

 private:
  void drawUnderline();
  void restoreUnderlined();
  static int underlineRow(CellPosition cell) { return cell.row * kCellSize - 1; }

  std::vector<std::uint32_t> pixels_;
  std::bitset<kScreenHeight> changed_;
  std::optional<CellPosition> underline_;
  std::vector<std::uint32_t> underlined_;  // the pixels the underline covers, as the screen has them
};

}  // namespace manyfold
