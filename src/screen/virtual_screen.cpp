// The picture and the text grid: printing a character paints its glyph over the whole cell, so text always
// replaces what was drawn there; scrolling moves pixels and text of rows 1 to 24 together.
#include "screen/virtual_screen.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "screen/font.h"

namespace manyfold {

namespace {
constexpr PixelPoint kCentre{kScreenWidth / 2, kScreenHeight / 2};

int cellIndex(int row, int column) { return (row - 1) * kTextColumns + (column - 1); }
}  // namespace

VirtualScreen::VirtualScreen() { clear(); }

void VirtualScreen::clear() {
  pixels_.fill(Colour::Black);
  cells_.fill(' ');
  cursor_ = {};
  pen_ = kCentre;
  changed();
}

void VirtualScreen::moveCursor(CellPosition position) {
  assert(position.row >= 1 && position.row <= kTextRows && "row out of range");
  assert(position.column >= 1 && position.column <= kTextColumns && "column out of range");
  cursor_ = position;
}

void VirtualScreen::putCharacter(char character) {
  if (cursor_.column > kTextColumns) newLine();
  cells_[cellIndex(cursor_.row, cursor_.column)] = character;
  const Glyph& glyph = glyphFor(character);
  const int left = (cursor_.column - 1) * kCellSize;
  const int top = (cursor_.row - 1) * kCellSize;
  for (int dy = 0; dy < kCellSize; ++dy) {
    for (int dx = 0; dx < kCellSize; ++dx) {
      const bool lit = (glyph[dy] >> (7 - dx)) & 1;
      pixels_[(top + dy) * kScreenWidth + left + dx] = lit ? Colour::White : Colour::Black;
    }
  }
  ++cursor_.column;
  changed();
}

void VirtualScreen::newLine() {
  cursor_.column = 1;
  advanceRow();
}

void VirtualScreen::advanceRow() {
  if (cursor_.row >= kLastScrollingRow) {
    scrollUp();
    cursor_.row = kLastScrollingRow;
  } else {
    ++cursor_.row;
  }
}

void VirtualScreen::scrollUp() {
  const auto rowPixels = kCellSize * kScreenWidth;
  const auto scrollingPixels = kLastScrollingRow * rowPixels;
  std::copy(pixels_.begin() + rowPixels, pixels_.begin() + scrollingPixels, pixels_.begin());
  std::fill(pixels_.begin() + scrollingPixels - rowPixels, pixels_.begin() + scrollingPixels, Colour::Black);
  const auto scrollingCells = kLastScrollingRow * kTextColumns;
  std::copy(cells_.begin() + kTextColumns, cells_.begin() + scrollingCells, cells_.begin());
  std::fill(cells_.begin() + scrollingCells - kTextColumns, cells_.begin() + scrollingCells, ' ');
  ++scrollCount_;
  changed();
}

void VirtualScreen::setPixel(int x, int y, Colour colour) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  pixels_[y * kScreenWidth + x] = colour;
  changed();
}

// Lines are only ever horizontal or vertical; both end points are drawn.
void VirtualScreen::drawLine(PixelPoint from, PixelPoint to, Colour colour) {
  const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
  for (int step = 0; step <= steps; ++step) {
    const int x = steps == 0 ? from.x : from.x + (to.x - from.x) * step / steps;
    const int y = steps == 0 ? from.y : from.y + (to.y - from.y) * step / steps;
    setPixel(x, y, colour);
  }
}

Colour VirtualScreen::pixel(int x, int y) const {
  assert(x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight && "pixel out of range");
  return pixels_[y * kScreenWidth + x];
}

char VirtualScreen::cell(int row, int column) const { return cells_[cellIndex(row, column)]; }

std::string VirtualScreen::rowText(int row) const {
  const auto* const start = cells_.begin() + cellIndex(row, 1);
  return std::string(start, start + kTextColumns);
}

}  // namespace manyfold
