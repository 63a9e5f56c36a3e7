// The picture's pixels decide the box-drawing characters: a blank cell is joined to a neighbour where a
// drawn line runs on across their common edge, and the set of joined sides picks the character.
#include "frontends/terminal/terminal_layout.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace manyfold {

namespace {

struct BoxCharacter {
  const char* utf8;
  const char* ascii;
};

// By the sides a line leaves the cell: left 1, right 2, up 4, down 8.
constexpr BoxCharacter kBoxCharacters[16] = {
    {" ", " "}, {"─", "-"}, {"─", "-"}, {"─", "-"},  // none, left, right, left and right
    {"│", "|"}, {"┘", "+"}, {"└", "+"}, {"┴", "+"},  // up, with left, right, both
    {"│", "|"}, {"┐", "+"}, {"┌", "+"}, {"┬", "+"},  // down, with left, right, both
    {"│", "|"}, {"┤", "+"}, {"├", "+"}, {"┼", "+"},  // up and down, with left, right, both
};
constexpr int kLeft = 1, kRight = 2, kUp = 4, kDown = 8;

bool isPrintableText(char character) { return character > ' ' && character < '\x7f'; }

// Two neighbouring pixels of one line: both lit, in the same colour.
bool joined(const VirtualScreen& screen, PixelPoint a, PixelPoint b) {
  const auto inside = [](PixelPoint p) { return p.x >= 0 && p.x < kScreenWidth && p.y >= 0 && p.y < kScreenHeight; };
  if (!inside(a) || !inside(b)) return false;
  const Colour colour = screen.pixel(a.x, a.y);
  return colour != Colour::Black && colour == screen.pixel(b.x, b.y);
}

// The sides of the cell at (left, top) that a line crosses. A line that starts and ends inside the cell
// counts as crossing it.
int crossedSides(const VirtualScreen& screen, int left, int top) {
  const int right = left + kCellSize - 1;
  const int bottom = top + kCellSize - 1;
  int sides = 0;
  bool horizontalInside = false;
  bool verticalInside = false;
  for (int offset = 0; offset < kCellSize; ++offset) {
    const int y = top + offset;
    const int x = left + offset;
    if (joined(screen, {left, y}, {left - 1, y})) sides |= kLeft;
    if (joined(screen, {right, y}, {right + 1, y})) sides |= kRight;
    if (joined(screen, {x, top}, {x, top - 1})) sides |= kUp;
    if (joined(screen, {x, bottom}, {x, bottom + 1})) sides |= kDown;
    for (int along = 0; along + 1 < kCellSize; ++along) {
      horizontalInside = horizontalInside || joined(screen, {left + along, y}, {left + along + 1, y});
      verticalInside = verticalInside || joined(screen, {x, top + along}, {x, top + along + 1});
    }
  }
  if (horizontalInside && (sides & (kLeft | kRight)) == 0) sides |= kLeft | kRight;
  if (verticalInside && (sides & (kUp | kDown)) == 0) sides |= kUp | kDown;
  return sides;
}

// The colour of the cell's first lit pixel; nothing when the cell is all black.
std::optional<Colour> firstLitColour(const VirtualScreen& screen, int left, int top) {
  for (int y = top; y < top + kCellSize; ++y) {
    for (int x = left; x < left + kCellSize; ++x) {
      if (screen.pixel(x, y) != Colour::Black) return screen.pixel(x, y);
    }
  }
  return std::nullopt;
}

TerminalCell cellFor(const VirtualScreen& screen, int row, int column, Charset charset) {
  const char character = screen.cell(row, column);
  if (isPrintableText(character)) return {std::string(1, character), Colour::White};
  // A blank or a character that cannot be shown: only lines drawn over it are seen. A line joins only lit
  // pixels, so an all-black cell is blank whatever lies around it.
  const int left = (column - 1) * kCellSize;
  const int top = (row - 1) * kCellSize;
  const std::optional<Colour> colour = firstLitColour(screen, left, top);
  if (!colour) return {};
  const int sides = crossedSides(screen, left, top);
  if (sides == 0) return {};
  const BoxCharacter& box = kBoxCharacters[sides];
  return {charset == Charset::Utf8 ? box.utf8 : box.ascii, *colour};
}

int rowsNeeded(BottomRow bottomRow) { return bottomRow == BottomRow::Blank ? kLastScrollingRow : kTextRows; }

}  // namespace

TerminalCells terminalCells(const VirtualScreen& screen, Charset charset) {
  TerminalCells cells;
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      cells[ScreenDamage::cellIndex(row, column)] = cellFor(screen, row, column, charset);
    }
  }
  return cells;
}

CellSet cellsToRebuild(const ScreenDamage& damage) {
  CellSet rebuild = damage.cells;
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      if (!damage.cell(row, column)) continue;
      if (row > 1) rebuild.set(ScreenDamage::cellIndex(row - 1, column));
      if (row < kTextRows) rebuild.set(ScreenDamage::cellIndex(row + 1, column));
      if (column > 1) rebuild.set(ScreenDamage::cellIndex(row, column - 1));
      if (column < kTextColumns) rebuild.set(ScreenDamage::cellIndex(row, column + 1));
    }
  }
  return rebuild;
}

CellSet updateTerminalCells(TerminalCells& cells, const VirtualScreen& screen, Charset charset,
                            const CellSet& rebuild) {
  CellSet changed;
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      const std::size_t index = ScreenDamage::cellIndex(row, column);
      if (!rebuild[index]) continue;
      TerminalCell cell = cellFor(screen, row, column, charset);
      if (cell == cells[index]) continue;
      cells[index] = std::move(cell);
      changed.set(index);
    }
  }
  return changed;
}

BottomRow bottomRowOf(const TerminalCells& cells) {
  for (int column = 1; column <= kTextColumns; ++column) {
    if (cellAt(cells, kTextRows, column).text != " ") return BottomRow::InUse;
  }
  return BottomRow::Blank;
}

// A terminal of 25 rows or more shows all of them; one of 24 shows rows 1 to 24.
std::optional<ScreenPlacement> placeScreen(int terminalRows, int terminalColumns, BottomRow bottomRow) {
  if (terminalRows < rowsNeeded(bottomRow) || terminalColumns < kTextColumns) return std::nullopt;
  const int rows = std::min(terminalRows, kTextRows);
  return ScreenPlacement{(terminalRows - rows) / 2, (terminalColumns - kTextColumns) / 2, rows};
}

std::vector<PlacedLine> sizeMessage(int terminalRows, int terminalColumns, BottomRow bottomRow) {
  const std::vector<std::string> lines = {
      "Please enlarge this terminal",
      "to at least " + std::to_string(kTextColumns) + "x" + std::to_string(rowsNeeded(bottomRow)) + ".",
      "(It is " + std::to_string(terminalColumns) + "x" + std::to_string(terminalRows) + " now.)",
  };
  std::vector<PlacedLine> placed;
  const int firstRow = std::max(0, (terminalRows - static_cast<int>(lines.size())) / 2);
  for (int index = 0; index < static_cast<int>(lines.size()); ++index) {
    const int row = firstRow + index;
    if (row >= terminalRows) break;
    const std::string text = lines[index].substr(0, static_cast<std::size_t>(std::max(0, terminalColumns)));
    placed.push_back({row, (terminalColumns - static_cast<int>(text.size())) / 2, text});
  }
  return placed;
}

}  // namespace manyfold
