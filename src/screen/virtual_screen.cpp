// The picture and the text grid: printing a character paints its glyph over the whole cell, so text always
// replaces what was drawn there; scrolling moves pixels and text of rows 1 to 24 together.
#include "screen/virtual_screen.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "screen/font.h"

namespace manyfold {

namespace {
// Keeps two parallel pictures, a pixel array and a character grid, and records what altered in
// them. Rows and columns count from 1, while the arrays count from 0. Whatever alters the picture
// marks damage and raises the version; the screen services present when the version differs, then
// clear the damage. Methods that move the text cursor take inputCursor() first and hand it to
// followInputCursor() last, so that both the cell left and the cell reached are redrawn.
constexpr PixelPoint kCentre{kScreenWidth / 2, kScreenHeight / 2};

int cellIndex(int row, int column) { return (row - 1) * kTextColumns + (column - 1); }
}  // namespace

VirtualScreen::VirtualScreen() { clear(); }

// The scroll count carries on across a clear, as do the pen colour and the shown input cursor, so
// the line start, which is measured against that count, is dropped.
void VirtualScreen::clear() {
  pixels_.fill(Colour::Black);
  cells_.fill(' ');
  cursor_ = {};
  pen_ = kCentre;
  ++clearCount_;
  lineStartCell_.reset();
  damageEverything();
  changed();
}

void VirtualScreen::moveCursor(CellPosition position) {
  // Column 41, the pending wrap, is refused here; it arises only when putCharacter fills column
  // 40.
  assert(position.row >= 1 && position.row <= kTextRows && "row out of range");
  assert(position.column >= 1 && position.column <= kTextColumns && "column out of range");
  const auto before = inputCursor();
  cursor_ = position;
  followInputCursor(before);
}

void VirtualScreen::putCharacter(char character) {
  const auto before = inputCursor();
  // The wrap waits for the next character, so filling column 40 of row 24 does not scroll until
  // more text comes.
  if (cursor_.column > kTextColumns) newLine();
  cells_[cellIndex(cursor_.row, cursor_.column)] = character;
  damageCell(cursor_.row, cursor_.column);
  const Glyph& glyph = glyphFor(character);
  const int left = (cursor_.column - 1) * kCellSize;
  const int top = (cursor_.row - 1) * kCellSize;
  for (int dy = 0; dy < kCellSize; ++dy) {
    for (int dx = 0; dx < kCellSize; ++dx) {
      // The top bit is the leftmost pixel: a glyph row of 0x81 lights dx 0 and dx 7.
      const bool lit = (glyph[dy] >> (7 - dx)) & 1;
      pixels_[(top + dy) * kScreenWidth + left + dx] = lit ? Colour::White : Colour::Black;
    }
  }
  ++cursor_.column;
  followInputCursor(before);
  changed();
}

void VirtualScreen::newLine() {
  const auto before = inputCursor();
  cursor_.column = 1;
  advanceRow();
  followInputCursor(before);
}

void VirtualScreen::showInputCursor(bool shown) {
  const auto before = inputCursor();
  inputCursorShown_ = shown;
  if (const auto start = inputCursor()) {
    // Adding the scrolls so far keeps this number valid later: row 5, column 3 after 2 scrolls
    // gives 80 + 162 = 242. Hiding the cursor leaves the value as it was.
    lineStartCell_ = scrollCount_ * kTextColumns + static_cast<std::uint64_t>(cellIndex(start->row, start->column));
  }
  followInputCursor(before);
}

std::optional<CellPosition> VirtualScreen::lineStart() const {
  const std::uint64_t scrolledCells = scrollCount_ * kTextColumns;
  // Compared before subtracting, because the unsigned difference would wrap round. With 242 stored
  // and 3 scrolls, 242 - 120 = 122, which is row 4, column 3.
  if (!lineStartCell_ || *lineStartCell_ < scrolledCells) return std::nullopt;
  const auto cell = static_cast<int>(*lineStartCell_ - scrolledCells);
  return CellPosition{cell / kTextColumns + 1, cell % kTextColumns + 1};
}

std::optional<CellPosition> VirtualScreen::inputCursor() const {
  if (!inputCursorShown_) return std::nullopt;
  if (cursor_.column <= kTextColumns) return cursor_;
  // The place newLine() would lead to: from row 24 or 25 that is row 24, after a scroll.
  return CellPosition{cursor_.row >= kLastScrollingRow ? kLastScrollingRow : cursor_.row + 1, 1};
}

void VirtualScreen::followInputCursor(std::optional<CellPosition> before) {
  const auto after = inputCursor();
  // While the input cursor is hidden both values are empty, so a plain cursor move causes no new
  // frame.
  if (before == after) return;
  if (before) damageCell(before->row, before->column);
  if (after) damageCell(after->row, after->column);
  changed();
}

void VirtualScreen::damageCell(int row, int column) {
  damage_.cells.set(ScreenDamage::cellIndex(row, column));
  for (int y = (row - 1) * kCellSize; y < row * kCellSize; ++y) damage_.pixelRows.set(static_cast<std::size_t>(y));
}

void VirtualScreen::damageEverything() {
  damage_.cells.set();
  damage_.pixelRows.set();
}

void VirtualScreen::advanceRow() {
  // Row 25 also comes here: its own text stays, and the cursor goes to row 24.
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
  // The forward copy is sound although the ranges overlap, since the destination starts before the
  // source.
  std::copy(pixels_.begin() + rowPixels, pixels_.begin() + scrollingPixels, pixels_.begin());
  std::fill(pixels_.begin() + scrollingPixels - rowPixels, pixels_.begin() + scrollingPixels, Colour::Black);
  const auto scrollingCells = kLastScrollingRow * kTextColumns;
  std::copy(cells_.begin() + kTextColumns, cells_.begin() + scrollingCells, cells_.begin());
  std::fill(cells_.begin() + scrollingCells - kTextColumns, cells_.begin() + scrollingCells, ' ');
  ++scrollCount_;
  damageEverything();
  changed();
}

void VirtualScreen::setPixel(int x, int y, Colour colour) {
  // Points outside are dropped, so a line may run off the edge.
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  pixels_[y * kScreenWidth + x] = colour;
  damage_.cells.set(ScreenDamage::cellIndex(y / kCellSize + 1, x / kCellSize + 1));
  damage_.pixelRows.set(static_cast<std::size_t>(y));
  changed();
}

// Lines are only ever horizontal or vertical; both end points are drawn.
void VirtualScreen::drawLine(PixelPoint from, PixelPoint to, Colour colour) {
  // The longer distance sets the steps: (10,5) to (13,5) takes 3 and draws x 10 to 13. Equal end
  // points give 0 steps, one pixel and no division.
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
