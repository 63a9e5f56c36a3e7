#pragma once
// What a screen reader gets of the lesson's screen, frame by frame: the 25 rows as text to read and review,
// and what is new on the screen, each thing said once. A row is said when it first shows since the screen
// was cleared, so a flash, a word climbing the screen and a message written again are said once; the
// walking marker is said at every step as the one word it stands on; the echo of a typed line is never said
// (the prompt is). A front end only puts the two where a screen reader finds them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/virtual_screen.h"

namespace manyfold {

struct ScreenReadout {
  // Each row's text with its runs of blanks made one blank; the marker's row is the word it stands on.
  std::array<std::string, kTextRows> rows;
  // What is new since the last frame, a line for each thing to say; empty when there is nothing.
  std::string announcement;
};

class ScreenReading {
 public:
  // Reads the frame that is about to be shown.
  ScreenReadout follow(const VirtualScreen& screen);

 private:
  void startAfresh(const VirtualScreen& screen);
  void followEcho(const VirtualScreen& screen);
  std::string heardRow(const VirtualScreen& screen, int row) const;
  bool alreadySaid(const std::string& text) const;

  std::optional<std::uint64_t> clears_;
  std::array<std::string, kTextRows> heard_;  // each row as it was last heard, the echo left out
  std::vector<std::string> said_;             // every text said since the screen was cleared
  // The typed line's echo, in cells counted from the top of the screen before any scrolling: from its first
  // cell to the end of the furthest row its cursor reached.
  std::optional<std::uint64_t> echoStart_;
  std::uint64_t echoLastRowEnd_ = 0;
};

// A row's text for reading: runs of blanks made one blank, none at either end.
std::string readableText(std::string_view row);

// A row of only X's and blanks is the walking marker: the word of the row below that stands under its X's
// ("IES" under a marker over it). Nothing when the row is no marker or no word stands there.
std::optional<std::string> markerWord(std::string_view row, std::string_view rowBelow);

}  // namespace manyfold
