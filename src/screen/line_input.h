#pragma once
// The rules of the typed line: how keys edit it while it is typed, and what the finished line gives.
#include <cstddef>
#include <string>
#include <string_view>

#include "screen/keys.h"

namespace manyfold {

inline constexpr std::size_t kMaxLineKeys = 255;

// The text being typed. Printable characters and tabs are kept, up to 255 of them; Backspace and Left erase
// the last, Esc erases all; every other key is ignored. ENTER is the caller's business.
class LineEditor {
 public:
  // True when the key changed the text.
  bool apply(Key key);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// What a finished line gives: leading blanks and tabs dropped; a line opening with a double quote gives
// what lies up to the next one; any other line is cut at its first comma. Trailing spaces stay.
std::string lineResult(std::string_view typed);

// The number at the start of a text ("3", "2.5", "-1", "1X" gives 1); 0 where there is none.
double leadingNumber(std::string_view text);

}  // namespace manyfold
