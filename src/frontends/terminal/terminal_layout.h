#pragma once
// What the terminal shows of the 40x25 screen: each text cell becomes one character cell, centred in the
// terminal. Text shows as its characters; a blank cell that drawn lines cross shows the box-drawing
// character that the picture's pixels make there, so the frames of the lesson look like frames. Frame by
// frame, only the cells that the screen's damage may have changed are worked out again.
#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <vector>

#include "screen/virtual_screen.h"

namespace manyfold {

// Box-drawing characters from Unicode when the locale is UTF-8, plain "+", "-" and "|" otherwise.
enum class Charset { Utf8, Ascii };

struct TerminalCell {
  std::string text = " ";  // one printable ASCII character or one box-drawing character
  Colour colour = Colour::White;
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

using TerminalCells = std::array<TerminalCell, kCellCount>;

// Every cell worked out from the screen: the reference that the frame-by-frame update must always equal.
TerminalCells terminalCells(const VirtualScreen& screen, Charset charset);
inline const TerminalCell& cellAt(const TerminalCells& cells, int row, int column) {
  return cells[(row - 1) * kTextColumns + (column - 1)];
}

// A set of cells, by the index of ScreenDamage::cellIndex.
using CellSet = std::bitset<kCellCount>;
// The cells a frame may have changed: the damaged ones and the four beside each, since a cell's box
// character depends on the pixels at its neighbours' edges.
CellSet cellsToRebuild(const ScreenDamage& damage);
// Works out again the cells in `rebuild` and returns those that came out different.
CellSet updateTerminalCells(TerminalCells& cells, const VirtualScreen& screen, Charset charset, const CellSet& rebuild);

// Row 25 is the hidden key-label row: a terminal of 24 rows may leave it out while it is blank.
enum class BottomRow { Blank, InUse };
BottomRow bottomRowOf(const TerminalCells& cells);

// Where row 1, column 1 of the screen goes in the terminal (counted from 0), and how many rows show;
// nothing when the terminal is too small.
struct ScreenPlacement {
  int top = 0;
  int left = 0;
  int rows = kTextRows;
  friend bool operator==(const ScreenPlacement&, const ScreenPlacement&) = default;
};
std::optional<ScreenPlacement> placeScreen(int terminalRows, int terminalColumns, BottomRow bottomRow);

// The message a terminal too small for the screen shows instead, centred and cut to fit.
struct PlacedLine {
  int row = 0;
  int column = 0;
  std::string text;
};
std::vector<PlacedLine> sizeMessage(int terminalRows, int terminalColumns, BottomRow bottomRow);

}  // namespace manyfold
