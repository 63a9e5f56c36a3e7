#pragma once
// What a terminal shows after the bytes a program wrote to it: a grid of cells kept up to date from the
// control sequences ncurses sends to an xterm (cursor moves, erases, repeats, inserts, scrolling), so that
// the driver can wait for a text wherever the program puts it. Colours and modes are ignored.
#include <string>
#include <string_view>
#include <vector>

namespace manyfold::bench {

class TerminalScreen {
 public:
  TerminalScreen(int rows, int columns);

  void feed(std::string_view bytes);

  int rows() const { return rows_; }
  // Row `row` (from 0), one character per cell.
  std::string rowText(int row) const;
  // Whether some row holds `text` (which stays within one row).
  bool shows(std::string_view text) const;

 private:
  enum class State { Text, Escape, EscapeArgument, Csi, ControlString, ControlStringEscape };

  void take(char byte);
  void takeText(char byte);
  void takeEscape(char byte);
  void takeControl(char byte);
  void runCsi(char final);
  void print(const std::string& character);
  void lineFeed();
  void scrollUp(int top, int count);
  void scrollDown(int top, int count);
  void eraseCells(int row, int from, int to);
  void moveTo(int row, int column);
  // The CSI sequence's parameter at `index`, or `fallback` where it was left out; `count` never gives 0.
  int parameter(std::size_t index, int fallback) const;
  int count(std::size_t index) const;
  std::size_t indexOf(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
  }
  std::string& cell(int row, int column) { return cells_[indexOf(row, column)]; }

  int rows_;
  int columns_;
  std::vector<std::string> cells_;
  int row_ = 0;
  int column_ = 0;
  bool wrapPending_ = false;  // xterm's late wrap: a character in the last column waits for the next one
  int scrollTop_ = 0;
  int scrollBottom_;
  int savedRow_ = 0;
  int savedColumn_ = 0;
  std::string lastPrinted_ = " ";

  State state_ = State::Text;
  std::string pending_;  // the sequence or the UTF-8 character read so far
  std::vector<int> parameters_;
  std::size_t utf8Left_ = 0;
};

}  // namespace manyfold::bench
