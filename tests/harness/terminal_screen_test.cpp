// The bench driver's model of a terminal: what ncurses' control sequences for an xterm leave on the screen,
// so that the driver waits for the right texts.
#include "harness/terminal_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using manyfold::bench::TerminalScreen;

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> rows;  // the screen of 4 rows of 10 columns, spaces shown as '.'
};

// Blanks become dots so that a failed comparison shows where a row's text ends. The loop goes byte
// by byte, which leaves box characters whole: no byte of a multi-byte UTF-8 character equals a
// blank.
std::vector<std::string> shownRows(const TerminalScreen& screen) {
  std::vector<std::string> rows;
  for (int row = 0; row < 4; ++row) {
    std::string text = screen.rowText(row);
    for (char& character : text) character = character == ' ' ? '.' : character;
    rows.push_back(text);
  }
  return rows;
}

TEST(TerminalScreenTest, ControlSequencesLeaveTheScreenAnXtermShows) {
  const std::string blank = "..........";
  // clang-format off
  const Case cases[] = {
      {"text at the cursor, then a placed text", "AB\x1b[3;5HCD",
       {"AB........", blank, "....CD....", blank}},
      {"a repeated character", "\x1b[2;1HX\x1b[4b",
       {blank, "XXXXX.....", blank, blank}},
      {"colours, modes and a title change nothing", "\x1b[?1049h\x1b[22;0;0t\x1b[1;37;40m\x1b(B\x1b]0;name\aOK",
       {"OK........", blank, blank, blank}},
      {"erased to the end of the row, and characters erased in place", "ABCDEFGHIJ\x1b[1;4H\x1b[K\x1b[1;2H\x1b[1X",
       {"A.C.......", blank, blank, blank}},
      {"the whole screen cleared", "ABC\r\nDEF\x1b[H\x1b[2J",
       {blank, blank, blank, blank}},
      {"a character in the last column waits to wrap", "\x1b[1;9HABC",
       {"........AB", "C.........", blank, blank}},
      {"a line feed at the bottom scrolls", "1\r\n2\r\n3\r\n4\r\n5",
       {"2.........", "3.........", "4.........", "5........."}},
      {"a row inserted and a row deleted", "1\r\n2\r\n3\x1b[2;1H\x1b[L\x1b[1;1H\x1b[M",
       {blank, "2.........", "3.........", blank}},
      {"characters inserted and deleted", "ABCDEF\x1b[1;2H\x1b[2@\x1b[1;6H\x1b[1P",
       {"A..BCEF...", blank, blank, blank}},
      {"a scrolling region scrolls only its rows", "TOP\x1b[2;3r\x1b[3;1HX\nY",
       {"TOP.......", "X.........", ".Y........", blank}},
      {"box characters take one cell each", "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90",
       {"\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90.......", blank, blank, blank}},
      {"backspace and tab move the cursor", "AB\bC\tD",
       {"AC......D.", blank, blank, blank}},
  };
  // clang-format on
  for (const Case& testCase : cases) {
    // Each case gets a fresh screen, since a cursor position, a waiting wrap or a scrolling region
    // left by one case would change the next.
    TerminalScreen screen(4, 10);
    screen.feed(testCase.bytes);
    EXPECT_EQ(shownRows(screen), testCase.rows) << testCase.name;
  }
}

TEST(TerminalScreenTest, FindsATextInAnyRowAlsoWhenItCameInPieces) {
  TerminalScreen screen(4, 10);
  // The text starts at row 3, column 2 and leaves the cursor in column 5, so the next piece
  // continues the same word.
  screen.feed("\x1b[3;2HPRE");
  EXPECT_FALSE(screen.shows("PRESS"));
  // The box character's three bytes are split over two feeds. The screen has to keep the first two
  // until the third arrives, or the search below would not find the character.
  screen.feed("SS\xe2\x94");
  screen.feed("\x80");
  EXPECT_TRUE(screen.shows("PRESS\xe2\x94\x80"));
  // The row now holds "PRESS" followed directly by the box character, so a text with a blank there
  // must not match.
  EXPECT_FALSE(screen.shows("PRESS S"));
}

}  // namespace
