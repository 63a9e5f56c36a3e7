// What the terminal shows of the screen: text in its cells, the lesson's frames as box-drawing characters
// read from the pixels (Unicode and plain), only printable characters, and the screen's place in the terminal.
#include "frontends/terminal/terminal_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontends/scripted/scripted_device.h"
#include "screen/screen_services.h"

namespace {

using manyfold::Charset;
using manyfold::Colour;
using manyfold::Newline;
using manyfold::ScreenPlacement;
using manyfold::ScreenServices;
using manyfold::ScriptedDevice;

std::string repeat(const std::string& text, int times) {
  std::string repeated;
  for (int index = 0; index < times; ++index) repeated += text;
  return repeated;
}

std::string rowOf(const manyfold::TerminalCells& cells, int row) {
  std::string text;
  for (int column = 1; column <= manyfold::kTextColumns; ++column) text += manyfold::cellAt(cells, row, column).text;
  return text;
}

void drawTitle(ScreenServices& screen) {
  screen.clearScreen();
  screen.locate(5, 11);
  screen.printText("MANYFOLD");
  screen.locate(7, 11);
  screen.printText("BY THE MANYFOLD TEAM");
  screen.drawPath("C1");
  screen.drawPath("BU40 BL100 U40 R200 D40 L200");
}

struct Case {
  const char* name;
  std::function<void(ScreenServices&)> draw;
  Charset charset;
  int firstRow;
  std::vector<std::string> rows;
};

TEST(TerminalLayoutTest, DrawnLinesBecomeBoxCharacters) {
  const std::string side = repeat(" ", 7);
  // clang-format off
  const Case cases[] = {
      {"title frame",
       drawTitle,
       Charset::Utf8,
       3,
       {side + "┌" + repeat("─", 24) + "┐" + side,
        side + "│" + repeat(" ", 24) + "│" + side,
        side + "│  MANYFOLD" + repeat(" ", 14) + "│" + side,
        side + "│" + repeat(" ", 24) + "│" + side,
        side + "│  BY THE MANYFOLD TEAM  │" + side,
        side + "└" + repeat("─", 24) + "┘" + side}},
      {"title frame without UTF-8",
       drawTitle,
       Charset::Ascii,
       3,
       {side + "+" + repeat("-", 24) + "+" + side,
        side + "|" + repeat(" ", 24) + "|" + side,
        side + "|  MANYFOLD" + repeat(" ", 14) + "|" + side}},
      {"question box around its word",
       [](ScreenServices& screen) {
         screen.clearScreen();
         screen.locate(10, 15);
         screen.printText("BOX");
         screen.drawPath("C1");
         screen.drawPath("BU35 BR70");
         screen.drawPath("L130 D20 R130 U20");
       },
       Charset::Utf8,
       9,
       {repeat(" ", 12) + "┌" + repeat("─", 15) + "┐" + repeat(" ", 11),
        repeat(" ", 12) + "│ BOX" + repeat(" ", 11) + "│" + repeat(" ", 11),
        repeat(" ", 12) + "└" + repeat("─", 15) + "┘" + repeat(" ", 11)}},
      {"crossing lines",
       [](ScreenServices& screen) {
         screen.clearScreen();
         screen.drawPath("C1 BR4 BU16 D32 BU16 BL24 R48");
       },
       Charset::Utf8,
       11,
       {repeat(" ", 20) + "│" + repeat(" ", 19),
        repeat(" ", 20) + "│" + repeat(" ", 19),
        repeat(" ", 17) + "───┼───" + repeat(" ", 16),
        repeat(" ", 20) + "│" + repeat(" ", 19),
        repeat(" ", 20) + "│" + repeat(" ", 19)}},
      {"a line that meets another on the first pixel of a cell",
       [](ScreenServices& screen) {
         screen.clearScreen();
         screen.drawPath("C1 BR8 BU8 D16 BU8 BL20 R20");
       },
       Charset::Utf8,
       12,
       {repeat(" ", 21) + "│" + repeat(" ", 18),
        repeat(" ", 18) + "───┤" + repeat(" ", 18),
        repeat(" ", 21) + "│" + repeat(" ", 18)}},
      {"text that a line crosses stays text",
       [](ScreenServices& screen) {
         screen.clearScreen();
         screen.locate(13, 20);
         screen.printText("AB", Newline::No);
         screen.drawPath("C1 BL20 R40");
       },
       Charset::Utf8,
       13,
       {repeat(" ", 17) + "──AB──" + repeat(" ", 17)}},
      {"characters that cannot be shown are blanks",
       [](ScreenServices& screen) {
         screen.clearScreen();
         screen.locate(13, 19);
         screen.printText("A\x01\x1b\x7f\xc3\xa9" "B", Newline::No);
       },
       Charset::Utf8,
       13,
       {repeat(" ", 18) + "A     B" + repeat(" ", 15)}},
  };
  // clang-format on
  for (const Case& testCase : cases) {
    ScriptedDevice device;
    ScreenServices screen(device);
    testCase.draw(screen);
    const manyfold::TerminalCells cells = manyfold::terminalCells(screen.screen(), testCase.charset);
    for (std::size_t index = 0; index < testCase.rows.size(); ++index) {
      const int row = testCase.firstRow + static_cast<int>(index);
      EXPECT_EQ(rowOf(cells, row), testCase.rows[index]) << testCase.name << ", row " << row;
    }
  }
}

TEST(TerminalLayoutTest, LinesKeepTheirColourAndTextIsWhite) {
  ScriptedDevice device;
  ScreenServices screen(device);
  drawTitle(screen);
  screen.drawPath("C2 BD100 R10");
  const manyfold::TerminalCells cells = manyfold::terminalCells(screen.screen(), Charset::Utf8);
  EXPECT_EQ(manyfold::cellAt(cells, 3, 8).colour, Colour::Cyan);
  EXPECT_EQ(manyfold::cellAt(cells, 5, 8).colour, Colour::Cyan);
  EXPECT_EQ(manyfold::cellAt(cells, 5, 11), (manyfold::TerminalCell{"M", Colour::White}));
  EXPECT_EQ(manyfold::cellAt(cells, 21, 8).colour, Colour::Magenta);
}

TEST(TerminalLayoutTest, ScreenIsCentredWhenItFits) {
  struct Size {
    int rows, columns;
    std::optional<ScreenPlacement> expected;
  };
  // clang-format off
  const Size sizes[] = {
      {25, 40, ScreenPlacement{0, 0}}, {30, 80, ScreenPlacement{2, 20}}, {26, 41, ScreenPlacement{0, 0}},
      {50, 132, ScreenPlacement{12, 46}}, {24, 80, std::nullopt},       {25, 39, std::nullopt},
      {15, 30, std::nullopt},
  };
  // clang-format on
  for (const Size& size : sizes) {
    EXPECT_EQ(manyfold::placeScreen(size.rows, size.columns), size.expected) << size.columns << "x" << size.rows;
  }
}

TEST(TerminalLayoutTest, SizeMessageFitsTheTerminalItIsShownIn) {
  struct Size {
    int rows, columns;
  };
  for (const Size size : {Size{15, 30}, Size{24, 80}, Size{3, 10}, Size{1, 1}}) {
    const auto lines = manyfold::sizeMessage(size.rows, size.columns);
    ASSERT_FALSE(lines.empty()) << size.columns << "x" << size.rows;
    for (const manyfold::PlacedLine& line : lines) {
      EXPECT_GE(line.row, 0) << line.text;
      EXPECT_LT(line.row, size.rows) << line.text;
      EXPECT_GE(line.column, 0) << line.text;
      EXPECT_LE(line.column + static_cast<int>(line.text.size()), size.columns) << line.text;
    }
  }
  std::string whole;
  for (const manyfold::PlacedLine& line : manyfold::sizeMessage(15, 30)) whole += line.text + "\n";
  EXPECT_NE(whole.find("at least 40x25"), std::string::npos) << whole;
  EXPECT_NE(whole.find("30x15"), std::string::npos) << whole;
}

}  // namespace
