/*
 * Turns the bytes of a terminal program into a grid of cells that can be searched for text. Each
 * byte fed in goes to the reader that state_ selects: plain characters reach print, while control
 * characters and finished sequences move the cursor, erase or scroll. The state, pending_ and
 * utf8Left_ last between calls, so a sequence or a UTF-8 character may be split over two feeds.
 * Rows and columns count from 0 inside, and cursor moves pass through moveTo, which keeps them
 * within the grid.
 */
#include "harness/terminal_screen.h"

#include <algorithm>
#include <cstdlib>

namespace manyfold::bench {

namespace {
constexpr char kEscape = '\x1b';

// One cell's space, as a string: assigned from a string, it spares g++ 12 a false warning on " ".
const std::string& blankCell() {
  static const std::string blank(" ");
  return blank;
}

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How many continuation bytes follow a UTF-8 lead byte; 0 for a byte that cannot lead.
std::size_t continuationBytesAfter(unsigned char byte) {
  // The lead byte's high bits give the length: 0xE2 masked with 0xF0 is 0xE0, so two more bytes
  // follow.
  if ((byte & 0xE0) == 0xC0) return 1;
  if ((byte & 0xF0) == 0xE0) return 2;
  if ((byte & 0xF8) == 0xF0) return 3;
  return 0;
}

// Splits at semicolons and marks an omitted field with -1: ";7" gives -1 and 7. Empty text still
// gives one -1, so the result is never empty and front() may be called on it.
std::vector<int> parametersOf(std::string_view text) {
  std::vector<int> parameters;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string_view field = text.substr(start, end - start);
    parameters.push_back(field.empty() ? -1 : std::atoi(std::string(field).c_str()));
    start = end + 1;
  }
  return parameters;
}
}  // namespace

// Both sizes must be at least 1, since the cursor is clamped to 0 up to size minus 1. Scrolling
// starts out covering the whole screen.
TerminalScreen::TerminalScreen(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), blankCell()),
      scrollBottom_(rows - 1) {}

void TerminalScreen::feed(std::string_view bytes) {
  for (const char byte : bytes) take(byte);
}

// Trailing blanks are kept. A cell may hold several UTF-8 bytes, so an offset in the string need
// not equal the column.
std::string TerminalScreen::rowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) text += cells_[indexOf(row, column)];
  return text;
}

bool TerminalScreen::shows(std::string_view text) const {
  for (int row = 0; row < rows_; ++row) {
    if (rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

void TerminalScreen::take(char byte) {
  switch (state_) {
    case State::Text: takeText(byte); break;
    case State::Escape: takeEscape(byte); break;
    // The byte after such an escape is swallowed; otherwise the B of ESC ( B would be printed as
    // text.
    case State::EscapeArgument: state_ = State::Text; break;
    case State::Csi:
      if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::Text;
        runCsi(byte);
      } else if (byte == kEscape) {
        // An escape inside an unfinished sequence abandons it and begins another.
        state_ = State::Escape;
      } else {
        pending_ += byte;
      }
      break;
    case State::ControlString:
      if (byte == '\a') state_ = State::Text;
      if (byte == kEscape) state_ = State::ControlStringEscape;
      break;
    case State::ControlStringEscape: state_ = byte == '\\' ? State::Text : State::ControlString; break;
  }
}

void TerminalScreen::takeText(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  if (utf8Left_ > 0) {
    if (isContinuationByte(value)) {
      pending_ += byte;
      // The character is printed only when complete, and takes one cell however many bytes it has.
      if (--utf8Left_ == 0) print(pending_);
      return;
    }
    utf8Left_ = 0;  // a broken character is dropped; the byte stands for itself
  }
  if (byte == kEscape) {
    state_ = State::Escape;
  } else if (value < 0x20 || value == 0x7F) {
    takeControl(byte);
  } else if (value < 0x80) {
    print(std::string(1, byte));
  } else if (const std::size_t left = continuationBytesAfter(value); left > 0) {
    pending_.assign(1, byte);
    utf8Left_ = left;
  }
}

void TerminalScreen::takeControl(char byte) {
  switch (byte) {
    case '\r':
      column_ = 0;
      wrapPending_ = false;
      break;
    case '\n':
    case '\v':
    case '\f': lineFeed(); break;
    case '\b': moveTo(row_, column_ - 1); break;
    // Tab stops lie every 8 columns: from column 5 to 8, from 8 to 16, held at the last column.
    case '\t': moveTo(row_, (column_ / 8 + 1) * 8); break;
    default: break;
  }
}

void TerminalScreen::takeEscape(char byte) {
  // Back to text by default; only the escapes that need more bytes choose another state below.
  state_ = State::Text;
  switch (byte) {
    case '[':
      state_ = State::Csi;
      pending_.clear();
      break;
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_': state_ = State::ControlString; break;
    case '(':
    case ')':
    case '*':
    case '+':
    case '#':
    case '%':
    case ' ': state_ = State::EscapeArgument; break;
    case '7':
      savedRow_ = row_;
      savedColumn_ = column_;
      break;
    case '8': moveTo(savedRow_, savedColumn_); break;
    case 'D': lineFeed(); break;
    case 'E':
      column_ = 0;
      lineFeed();
      break;
    case 'M':
      // Moving up from the top of the region scrolls its contents down and leaves the cursor in
      // place.
      if (row_ == scrollTop_) {
        scrollDown(scrollTop_, 1);
      } else {
        moveTo(row_ - 1, column_);
      }
      break;
    case 'c': *this = TerminalScreen(rows_, columns_); break;
    default: break;
  }
}

void TerminalScreen::runCsi(char final) {
  if (!pending_.empty() && std::string_view("?>=<").find(pending_.front()) != std::string_view::npos) {
    // Private modes: only the switch to and from the alternate screen changes what is shown.
    if ((final == 'h' || final == 'l') && parametersOf(pending_.substr(1)).front() == 1049) {
      // There is one grid for both screens, so switching either way leaves it blank and brings no
      // earlier text back.
      for (int row = 0; row < rows_; ++row) eraseCells(row, 0, columns_ - 1);
    }
    return;
  }
  parameters_ = parametersOf(pending_);
  // Most cases treat an omitted or zero parameter as 1, so ESC[A and ESC[0A both go up one row.
  const int n = count(0);
  switch (final) {
    case '@':
      // Copies from the right end, so each cell is read before it is overwritten. With the cursor
      // at 3 and n at 2, the last copy is 3 to 5, then 3 and 4 are blanked.
      for (int column = columns_ - 1; column >= column_ + n; --column) cell(row_, column) = cell(row_, column - n);
      eraseCells(row_, column_, std::min(columns_ - 1, column_ + n - 1));
      break;
    case 'A': moveTo(row_ - n, column_); break;
    case 'B':
    case 'e': moveTo(row_ + n, column_); break;
    case 'C':
    case 'a': moveTo(row_, column_ + n); break;
    case 'D': moveTo(row_, column_ - n); break;
    case 'E': moveTo(row_ + n, 0); break;
    case 'F': moveTo(row_ - n, 0); break;
    case 'G':
    case '`': moveTo(row_, n - 1); break;
    case 'H':
    // Positions in the sequence count from 1: ESC[5;10H goes to row 4, column 9, and ESC[H to the
    // top left.
    case 'f': moveTo(n - 1, count(1) - 1); break;
    case 'd': moveTo(n - 1, column_); break;
    case 'J': {
      const int mode = parameter(0, 0);
      // Whole rows first: those below the cursor for mode 0, those above for mode 1, all for other
      // modes. The cursor's own row is then erased in part, including the cursor's cell.
      const int first = mode == 0 ? row_ + 1 : 0;
      const int last = mode == 1 ? row_ - 1 : rows_ - 1;
      for (int row = first; row <= last; ++row) eraseCells(row, 0, columns_ - 1);
      if (mode == 0) eraseCells(row_, column_, columns_ - 1);
      if (mode == 1) eraseCells(row_, 0, column_);
      break;
    }
    case 'K': {
      const int mode = parameter(0, 0);
      eraseCells(row_, mode == 0 ? column_ : 0, mode == 1 ? column_ : columns_ - 1);
      break;
    }
    case 'L':
      // Inserting and deleting lines works from the cursor's row down to the region's bottom, and
      // does nothing when the cursor is outside the region.
      if (row_ >= scrollTop_ && row_ <= scrollBottom_) scrollDown(row_, n);
      break;
    case 'M':
      if (row_ >= scrollTop_ && row_ <= scrollBottom_) scrollUp(row_, n);
      break;
    case 'P':
      for (int column = column_; column < columns_; ++column) {
        cell(row_, column) = column + n < columns_ ? cell(row_, column + n) : blankCell();
      }
      break;
    case 'S': scrollUp(scrollTop_, n); break;
    case 'T': scrollDown(scrollTop_, n); break;
    case 'X': eraseCells(row_, column_, std::min(columns_ - 1, column_ + n - 1)); break;
    case 'b':
      // Repeats go through print, so they wrap and scroll like characters sent one by one.
      for (int repeat = 0; repeat < n; ++repeat) print(lastPrinted_);
      break;
    case 'r': {
      const int top = parameter(0, 1) - 1;
      const int bottom = parameter(1, rows_) - 1;
      // A region needs at least two rows inside the screen; anything else restores the full
      // screen. ESC[5;20r on 24 rows gives rows 4 to 19.
      const bool usable = top >= 0 && bottom < rows_ && top < bottom;
      scrollTop_ = usable ? top : 0;
      scrollBottom_ = usable ? bottom : rows_ - 1;
      moveTo(0, 0);
      break;
    }
    case 's':
      savedRow_ = row_;
      savedColumn_ = column_;
      break;
    case 'u': moveTo(savedRow_, savedColumn_); break;
    default: break;  // colours, modes, reports
  }
}

void TerminalScreen::print(const std::string& character) {
  if (wrapPending_) {
    column_ = 0;
    lineFeed();
    wrapPending_ = false;
  }
  cell(row_, column_) = character;
  lastPrinted_ = character;
  if (column_ == columns_ - 1) {
    // The cursor stays on the last column, so filling the bottom row does not scroll until another
    // character arrives.
    wrapPending_ = true;
  } else {
    ++column_;
  }
}

void TerminalScreen::lineFeed() {
  wrapPending_ = false;
  // Only the region's bottom row scrolls. Below the region the cursor still moves down, but stops
  // at the last row.
  if (row_ == scrollBottom_) {
    scrollUp(scrollTop_, 1);
  } else if (row_ < rows_ - 1) {
    ++row_;
  }
}

// The rows from `top` to the bottom of the scrolling region move up by `count`; blank rows come in below.
void TerminalScreen::scrollUp(int top, int count) {
  // Runs downwards so that each source row is read before it is replaced; scrollDown runs upwards
  // for the same reason.
  for (int row = top; row <= scrollBottom_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      cell(row, column) = row + count <= scrollBottom_ ? cell(row + count, column) : blankCell();
    }
  }
}

// The rows from `top` to the bottom of the scrolling region move down by `count`; blank rows come in above.
void TerminalScreen::scrollDown(int top, int count) {
  for (int row = scrollBottom_; row >= top; --row) {
    for (int column = 0; column < columns_; ++column) {
      cell(row, column) = row - count >= top ? cell(row - count, column) : blankCell();
    }
  }
}

void TerminalScreen::eraseCells(int row, int from, int to) {
  if (row < 0 || row >= rows_) return;
  for (int column = std::max(0, from); column <= std::min(to, columns_ - 1); ++column) cell(row, column) = blankCell();
}

// Clamps to the whole screen, not the scrolling region, and cancels a waiting wrap so the next
// character lands here.
void TerminalScreen::moveTo(int row, int column) {
  row_ = std::clamp(row, 0, rows_ - 1);
  column_ = std::clamp(column, 0, columns_ - 1);
  wrapPending_ = false;
}

// An explicit 0 is returned as 0, which the erase modes rely on; only an omitted value gets the
// fallback.
int TerminalScreen::parameter(std::size_t index, int fallback) const {
  return index < parameters_.size() && parameters_[index] >= 0 ? parameters_[index] : fallback;
}

int TerminalScreen::count(std::size_t index) const { return std::max(1, parameter(index, 1)); }

}  // namespace manyfold::bench
