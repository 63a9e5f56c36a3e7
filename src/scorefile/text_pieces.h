#pragma once
// Small steps of reading a score file's text: taking an expected piece off the front, and telling blanks.
#include <string_view>

namespace manyfold {

// Takes `piece` off the front of `text` when it is there.
inline bool consume(std::string_view& text, std::string_view piece) {
  if (!text.starts_with(piece)) return false;
  text.remove_prefix(piece.size());
  return true;
}

inline bool allSpaces(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace manyfold
