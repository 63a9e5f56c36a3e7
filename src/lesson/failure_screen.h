#pragma once
// A failure the teacher must know about, shown on a screen of its own until a key is pressed: what failed,
// the facts that place it (the file, the folder, the program), the reason and what can be done about it.
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen_services.h"

namespace manyfold {

struct FailureScreen {
  std::string headline;             // row 5
  std::vector<std::string> facts;   // from row 7, one a row; the last may take two
  std::string reason;               // rows 11 to 13, below "REASON:", in capitals
  std::vector<std::string> advice;  // from row 14
  std::string keyPrompt;            // row 21
};

void showFailure(ScreenServices& screen, const FailureScreen& failure);

// A text broken into rows of at most `width` characters at its blanks; a word longer than a row is broken
// where the row ends.
std::vector<std::string> wrappedRows(std::string_view text, std::size_t width);

// A text for at most `cells` cells: whole when it fits, else "..." and as much of its end as fits, since the
// end of a path is what tells one folder from another.
std::string fittedText(std::string_view text, std::size_t cells);

}  // namespace manyfold
