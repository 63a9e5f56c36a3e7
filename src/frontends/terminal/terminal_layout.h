#pragma once
// What the terminal shows of the 40x25 screen: each text cell becomes one character cell, centred in the
// terminal. Text shows as its characters; a blank cell that drawn lines cross shows the box-drawing
// character that the picture's pixels make there, so the frames of the lesson look like frames.
#include <array>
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

TerminalCells terminalCells(const VirtualScreen& screen, Charset charset);
inline const TerminalCell& cellAt(const TerminalCells& cells, int row, int column) {
  return cells[(row - 1) * kTextColumns + (column - 1)];
}

// Where row 1, column 1 of the screen goes in the terminal (counted from 0); nothing when the terminal is
// smaller than 40x25.
struct ScreenPlacement {
  int top = 0;
  int left = 0;
  friend bool operator==(const ScreenPlacement&, const ScreenPlacement&) = default;
};
std::optional<ScreenPlacement> placeScreen(int terminalRows, int terminalColumns);

// The message a terminal too small for the screen shows instead, centred and cut to fit.
struct PlacedLine {
  int row = 0;
  int column = 0;
  std::string text;
};
std::vector<PlacedLine> sizeMessage(int terminalRows, int terminalColumns);

}  // namespace manyfold
