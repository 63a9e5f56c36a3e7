#pragma once
// The 320x200 four-colour picture and the 40x25 grid of text cells that carries it, with the text cursor
// and the drawing pen. Everything here is plain state: the screen services write it, the front ends show it.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace manyfold {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 40;
inline constexpr int kCellSize = 8;
inline constexpr std::size_t kPixelCount = std::size_t{kScreenWidth} * kScreenHeight;
inline constexpr std::size_t kCellCount = std::size_t{kTextRows} * kTextColumns;
// Output that passes this row scrolls rows 1 to 24 up by one; row 25 never scrolls.
inline constexpr int kLastScrollingRow = 24;

enum class Colour : std::uint8_t { Black = 0, Cyan = 1, Magenta = 2, White = 3 };

struct CellPosition {
  int row = 1;     // 1 to 25
  int column = 1;  // 1 to 40; 41 while a wrap is pending after the last column
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

struct PixelPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// What changed since the screen was last shown: which text cells, and which rows of pixels. A front end that
// redraws only these shows the same picture as one that redraws everything.
struct ScreenDamage {
  std::bitset<kCellCount> cells;
  std::bitset<kScreenHeight> pixelRows;

  bool cell(int row, int column) const { return cells[cellIndex(row, column)]; }
  static std::size_t cellIndex(int row, int column) {
    return static_cast<std::size_t>(row - 1) * kTextColumns + static_cast<std::size_t>(column - 1);
  }
};

class VirtualScreen {
 public:
  VirtualScreen();

  // All pixels black, every cell blank, cursor home, pen at the centre.
  void clear();
  void moveCursor(CellPosition position);
  // Writes one character in the cell at the cursor, white on black, and moves the cursor on.
  void putCharacter(char character);
  // Column 1 of the next row.
  void newLine();
  // While a line is typed, the front ends show a cursor where the next letter goes.
  void showInputCursor(bool shown);

  void setPixel(int x, int y, Colour colour);
  void drawLine(PixelPoint from, PixelPoint to, Colour colour);
  void setPen(PixelPoint at) { pen_ = at; }
  void setPenColour(Colour colour) { penColour_ = colour; }

  Colour pixel(int x, int y) const;
  char cell(int row, int column) const;
  // One text row as 40 characters.
  std::string rowText(int row) const;
  CellPosition cursor() const { return cursor_; }
  PixelPoint pen() const { return pen_; }
  Colour penColour() const { return penColour_; }
  // Grows with every change, so a front end can tell whether there is anything new to show.
  std::uint64_t version() const { return version_; }
  // How many times rows 1 to 24 have scrolled; the line input follows its echo with it.
  std::uint64_t scrollCount() const { return scrollCount_; }
  // How many times the whole screen was cleared: a front end that reads the screen out starts afresh at each.
  std::uint64_t clearCount() const { return clearCount_; }
  // Where the next typed letter goes while a line is typed (a wrap still pending counts as the next row's
  // first column); nothing otherwise.
  std::optional<CellPosition> inputCursor() const;
  // Where the echo of the line being typed began, or of the last line typed since the screen was cleared; it
  // moves up with its row as the screen scrolls. Nothing when no line was typed or its row scrolled away.
  std::optional<CellPosition> lineStart() const;

  const ScreenDamage& damage() const { return damage_; }
  // Once a frame is shown, the damage starts again from nothing.
  void clearDamage() { damage_ = {}; }

 private:
  void scrollUp();
  void advanceRow();
  void changed() { ++version_; }
  void damageCell(int row, int column);
  void damageEverything();
  // Marks the cells the input cursor left and reached, if it moved.
  void followInputCursor(std::optional<CellPosition> before);

  std::array<Colour, kPixelCount> pixels_{};
  std::array<char, kCellCount> cells_{};
  CellPosition cursor_;
  PixelPoint pen_;
  Colour penColour_ = Colour::White;
  std::uint64_t version_ = 0;
  std::uint64_t scrollCount_ = 0;
  std::uint64_t clearCount_ = 0;
  bool inputCursorShown_ = false;
  // The line's first cell counted from the top of the screen as it was before any scrolling.
  std::optional<std::uint64_t> lineStartCell_;
  ScreenDamage damage_;
};

}  // namespace manyfold
