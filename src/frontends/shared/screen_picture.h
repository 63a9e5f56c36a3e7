#pragma once
// The core's 320x200 screen as the window and the page show it: 32-bit pixels in the order each one takes
// (ARGB words for the window's texture, R, G, B, A bytes for the page's canvas), with the typing underline
// drawn over them, and which rows changed since they were last taken. It knows nothing of SDL or the browser,
// so what both show can be checked without a display.
#include <bitset>
#include <cstddef>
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

enum class PixelOrder {
  Argb,       // one 0xAARRGGBB word a pixel, as the window's texture takes it
  RgbaBytes,  // the bytes red, green, blue, alpha, as a canvas takes them (a little-endian machine)
};

class ScreenPicture {
 public:
  explicit ScreenPicture(PixelOrder order);

  // Converts the given rows of the screen; the others stay as they were.
  void update(const VirtualScreen& screen, const std::bitset<kScreenHeight>& rows);
  // The underline in that cell's lowest pixel row, or none.
  void showUnderline(std::optional<CellPosition> cell);
  // Every row counts as changed: the picture is taken whole.
  void markAllChanged() { changed_.set(); }

  // The runs of rows changed since the last call, top to bottom; they count as uploaded from then on.
  std::vector<RowRun> takeChangedRuns();
  std::span<const std::uint32_t> row(int y) const;
  std::span<const std::uint32_t> rows(RowRun run) const;
  // The whole picture as bytes, in the picture's pixel order.
  std::span<const std::byte> bytes() const;

 private:
  void drawUnderline();
  void restoreUnderlined();
  static int underlineRow(CellPosition cell) { return cell.row * kCellSize - 1; }

  std::uint32_t pixelOf(Colour colour) const;

  PixelOrder order_;
  std::vector<std::uint32_t> pixels_;
  std::bitset<kScreenHeight> changed_;
  std::optional<CellPosition> underline_;
  std::vector<std::uint32_t> underlined_;  // the pixels the underline covers, as the screen has them
};

}  // namespace manyfold
