// What the terminal shows of the screen: text in its cells, the lesson's frames as box-drawing characters
// read from the pixels (Unicode and plain), only printable characters, the screen's place in the terminal,
// and frame-by-frame updates that always equal a full redraw.
#include "frontends/terminal/terminal_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontends/scripted/scripted_device.h"
#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"
#include "screen/screen_services.h"

namespace {

using manyfold::BottomRow;
using manyfold::Charset;
using manyfold::Colour;
using manyfold::Newline;
using manyfold::ScreenPlacement;
using manyfold::ScreenServices;
using manyfold::ScriptedDevice;

// Repeats whole strings, because a box character takes several bytes in UTF-8 and the string
// constructor that repeats a single char could not produce it.
std::string repeat(const std::string& text, int times) {
  std::string repeated;
  for (int index = 0; index < times; ++index) repeated += text;
  return repeated;
}

// Joins the cells of one row into a string; rows and columns count from 1. With box characters the
// result has more bytes than columns, so compare it as a whole and don't index into it by column.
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
  // The pen starts in the middle of the screen at (160, 100), and a B before a move lifts it. The
  // path goes to (60, 60), up to y = 20, right to x = 260, down and back. With cells of 8 pixels
  // the frame covers rows 3 to 8 and columns 8 to 33. The pen is left at (60, 60), which a later
  // path starts from.
  screen.drawPath("BU40 BL100 U40 R200 D40 L200");
}

struct Case {
  const char* name;
  std::function<void(ScreenServices&)> draw;
  Charset charset;
  // The first of the consecutive screen rows that `rows` lists, counted from 1; rows outside that
  // range are not compared.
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
         // The pen goes from (160, 100) to (230, 65) and stays there for the next call, which
         // draws left to x = 100 and down to y = 85. That puts the box on rows 9 to 11 and columns
         // 13 to 29.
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
         // The vertical line runs at x = 164 from y = 84 to 116, the horizontal one at y = 100
         // from x = 140 to 188. They cross inside cell (13, 21) and leave it on all four sides,
         // which makes it a "┼".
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
         // Both lines meet at x = 168, the first pixel of column 22. The horizontal line has no
         // other pixel in that cell, so its arm to the left can be known only from the line going
         // on in column 21.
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
         // The line at y = 100 runs from x = 140 to 180, across columns 18 to 23. Columns 20 and
         // 21 hold the letters, and a letter wins over the line through its cell.
         screen.drawPath("C1 BL20 R40");
       },
       Charset::Utf8,
       13,
       {repeat(" ", 17) + "──AB──" + repeat(" ", 17)}},
      {"characters that cannot be shown are blanks",
       [](ScreenServices& screen) {
         screen.clearScreen();
         screen.locate(13, 19);
         // Five bytes lie between A and B, and each takes a cell of its own, so five blanks are
         // expected; the last two are not joined into one UTF-8 character. The B is a separate
         // literal because the escape before it would take it in as a hex digit.
         screen.printText("A\x01\x1b\x7f\xc3\xa9" "B", Newline::No);
       },
       Charset::Utf8,
       13,
       {repeat(" ", 18) + "A     B" + repeat(" ", 15)}},
  };
  // clang-format on
  for (const Case& testCase : cases) {
    // A new device for each case puts the pen, the cursor and the colours back to their start, on
    // which the drawn coordinates depend.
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
  // The title leaves the pen at (60, 60), so this line begins at (60, 160), which is row 21,
  // column 8. It shares its column with the frame but not its colour.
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
    BottomRow bottomRow;
    // The first row and column count from 0 and are followed by the number of rows shown; no value
    // means that the screen does not fit. A terminal of 30 by 80 gives (30 - 25) / 2 = 2 and (80 -
    // 40) / 2 = 20, and an odd remainder is rounded down.
    std::optional<ScreenPlacement> expected;
  };
  // clang-format off
  const Size sizes[] = {
      {25, 40, BottomRow::InUse, ScreenPlacement{0, 0, 25}},   {30, 80, BottomRow::InUse, ScreenPlacement{2, 20, 25}},
      {26, 41, BottomRow::InUse, ScreenPlacement{0, 0, 25}},   {50, 132, BottomRow::InUse, ScreenPlacement{12, 46, 25}},
      {24, 80, BottomRow::InUse, std::nullopt},                {25, 39, BottomRow::InUse, std::nullopt},
      {15, 30, BottomRow::InUse, std::nullopt},
      // Row 25 blank: a terminal of 24 rows shows rows 1 to 24; a larger one still shows all 25.
      {24, 40, BottomRow::Blank, ScreenPlacement{0, 0, 24}},   {24, 80, BottomRow::Blank, ScreenPlacement{0, 20, 24}},
      {25, 40, BottomRow::Blank, ScreenPlacement{0, 0, 25}},   {30, 80, BottomRow::Blank, ScreenPlacement{2, 20, 25}},
      {23, 80, BottomRow::Blank, std::nullopt},                {24, 39, BottomRow::Blank, std::nullopt},
  };
  // clang-format on
  for (const Size& size : sizes) {
    EXPECT_EQ(manyfold::placeScreen(size.rows, size.columns, size.bottomRow), size.expected)
        << size.columns << "x" << size.rows << (size.bottomRow == BottomRow::Blank ? ", row 25 blank" : "");
  }
}

TEST(TerminalLayoutTest, RowTwentyFiveIsInUseWhenAnythingShowsThere) {
  struct Case {
    const char* name;
    std::function<void(ScreenServices&)> draw;
    BottomRow expected;
  };
  // The two line cases stand on either side of the cell border. From y = 100, BD95 reaches 195,
  // inside the pixels 192 to 199 of row 25, while BD91 reaches 191, the last pixel row of row 24.
  const Case cases[] = {
      {"a lesson screen", drawTitle, BottomRow::Blank},
      {"text on row 25", [](ScreenServices& screen) { screen.printAt(25, 40, "X", Newline::No); }, BottomRow::InUse},
      {"a line on row 25", [](ScreenServices& screen) { screen.drawPath("C1 BD95 R20"); }, BottomRow::InUse},
      {"a line just above it", [](ScreenServices& screen) { screen.drawPath("C1 BD91 R20"); }, BottomRow::Blank},
  };
  for (const Case& testCase : cases) {
    ScriptedDevice device;
    ScreenServices screen(device);
    testCase.draw(screen);
    EXPECT_EQ(manyfold::bottomRowOf(manyfold::terminalCells(screen.screen(), Charset::Utf8)), testCase.expected)
        << testCase.name;
  }
}

TEST(TerminalLayoutTest, SizeMessageFitsTheTerminalItIsShownIn) {
  struct Size {
    int rows, columns;
  };
  // The sizes go down to a single cell: even there a line must be given, and it must not run over
  // the edge.
  for (const Size size : {Size{15, 30}, Size{24, 80}, Size{3, 10}, Size{1, 1}}) {
    const auto lines = manyfold::sizeMessage(size.rows, size.columns, BottomRow::InUse);
    ASSERT_FALSE(lines.empty()) << size.columns << "x" << size.rows;
    for (const manyfold::PlacedLine& line : lines) {
      EXPECT_GE(line.row, 0) << line.text;
      EXPECT_LT(line.row, size.rows) << line.text;
      EXPECT_GE(line.column, 0) << line.text;
      // Column plus length is the position just past the text, so it may equal the width. The
      // length is in bytes, which matches the cells only while the message is plain ASCII.
      EXPECT_LE(line.column + static_cast<int>(line.text.size()), size.columns) << line.text;
    }
  }
  // Joins the message with line breaks, so that a phrase is found whichever line it stands on,
  // provided it is not split between two.
  const auto whole = [](BottomRow bottomRow) {
    std::string text;
    for (const manyfold::PlacedLine& line : manyfold::sizeMessage(15, 30, bottomRow)) text += line.text + "\n";
    return text;
  };
  EXPECT_NE(whole(BottomRow::InUse).find("at least 40x25"), std::string::npos) << whole(BottomRow::InUse);
  EXPECT_NE(whole(BottomRow::Blank).find("at least 40x24"), std::string::npos) << whole(BottomRow::Blank);
  // Sizes in the message are written columns first, the reverse of the argument order: 15 rows and
  // 30 columns read as "30x15".
  EXPECT_NE(whole(BottomRow::Blank).find("30x15"), std::string::npos) << whole(BottomRow::Blank);
}

// The terminal as the front end keeps it: cells updated frame by frame from the damage, and written where
// they changed. After every frame it must equal every cell worked out anew.
class IncrementalTerminal {
 public:
  // Takes one presented frame. Only cells reported as changed are copied to `shown_`, so two kinds
  // of mistake come to light: a cell that the damage failed to have rebuilt, and a cell that was
  // rebuilt but not reported.
  void present(const manyfold::VirtualScreen& screen) {
    const manyfold::CellSet changed =
        manyfold::updateTerminalCells(cells_, screen, Charset::Utf8, manyfold::cellsToRebuild(screen.damage()));
    for (std::size_t index = 0; index < manyfold::kCellCount; ++index) {
      if (changed[index]) shown_[index] = cells_[index];
    }
    ++frames_;
    const manyfold::TerminalCells full = manyfold::terminalCells(screen, Charset::Utf8);
    for (std::size_t index = 0; index < manyfold::kCellCount; ++index) {
      // Compares every cell, not just the changed ones. A stale cell therefore goes on counting in
      // later frames until it is written again, and `wrongCells_` is a sum over frames.
      if (shown_[index] == full[index]) continue;
      ++wrongCells_;
      if (firstWrong_.empty()) {
        // Only the first fault is described, as later ones often follow from it. The index is
        // turned into a place counted from 1: index 500 is row 500 / 40 + 1 = 13, column 500 % 40
        // + 1 = 21.
        firstWrong_ = "frame " + std::to_string(frames_) + ", row " + std::to_string(index / 40 + 1) + ", column " +
                      std::to_string(index % 40 + 1) + ": shows \"" + shown_[index].text + "\", should be \"" +
                      full[index].text + "\"\n" + manyfold::screenText(screen);
      }
    }
  }
  int frames() const { return frames_; }
  int wrongCells() const { return wrongCells_; }
  const std::string& firstWrong() const { return firstWrong_; }

 private:
  // `cells_` carries the worked-out cells from frame to frame, and `shown_` is what a terminal
  // would have on it. They must stay separate, or a change that went unreported could not be seen.
  manyfold::TerminalCells cells_{};
  manyfold::TerminalCells shown_{};
  int frames_ = 0;
  int wrongCells_ = 0;
  std::string firstWrong_;
};

// Frames where a change in one cell turns the box character of the cell beside it.
TEST(TerminalLayoutTest, AChangeTurnsTheBoxCharactersBesideIt) {
  struct Case {
    const char* name;
    // Each of the two is followed by a pause that presents it, and the second starts with the pen
    // where the first left it.
    std::function<void(ScreenServices&)> first, second;
  };
  // The corner of cell (13, 20): a line to its right edge and one to its bottom edge, "┼" on its own.
  const std::string corner = "C1 BL4 R3 BL3 D3";
  // Cell (13, 20) covers x 152 to 159 and y 96 to 103. The corner draws from (156, 100) to x = 159
  // and down to y = 103, where the pen stays. The second frames then change only a neighbour: from
  // (160, 100) to the right, from (156, 104) downwards, or by blanking cell (13, 21).
  const Case cases[] = {
      {"a corner's line goes on into the cell to the right: ├",
       [&](ScreenServices& screen) { screen.drawPath(corner); },
       [](ScreenServices& screen) { screen.drawPath("C1 BR4 BU3 R5"); }},
      {"a corner's line goes on into the cell below: ┬", [&](ScreenServices& screen) { screen.drawPath(corner); },
       [](ScreenServices& screen) { screen.drawPath("C1 BD1 D5"); }},
      {"a blank printed where the corner's line went on: ┼",
       [](ScreenServices& screen) { screen.drawPath("C1 BL4 R10 BL10 D3"); },
       [](ScreenServices& screen) { screen.printAt(13, 21, " ", Newline::No); }},
  };
  for (const Case& testCase : cases) {
    ScriptedDevice device;
    IncrementalTerminal terminal;
    device.onPresent([&terminal](const manyfold::VirtualScreen& screen) { terminal.present(screen); });
    ScreenServices screen(device);
    screen.clearScreen();
    testCase.first(screen);
    screen.pause(1);
    testCase.second(screen);
    screen.pause(1);
    // Exactly two frames, so clearing the screen presented none by itself and the second drawing
    // was shown as an update of the first.
    EXPECT_EQ(terminal.frames(), 2) << testCase.name;
    EXPECT_EQ(terminal.wrongCells(), 0) << testCase.name << "\n" << terminal.firstWrong();
  }
}

// Every frame of a whole lesson: sign-in, wrong answers with their flashes and hint, a typed line long enough
// to wrap and scroll and then erased, all 80 items, the stop and the teacher's menu.
TEST(TerminalLayoutTest, FrameByFrameUpdatesShowWhatAFullRedrawShows) {
  using manyfold::script::Question;
  manyfold::ScriptedLesson run;
  IncrementalTerminal terminal;
  // The callback has to be in place before run() starts, or the first frames would be missed and
  // their changes never reach the terminal.
  run.device.onPresent([&terminal](const manyfold::VirtualScreen& screen) { terminal.present(screen); });
  manyfold::script::beginLesson(run.device, "3");
  // In each pair of choices the first is the wrong answer, which brings the flashes, and the
  // second is the right one.
  manyfold::script::chooseOnMarker(run.device, Question::Spelling, 2);
  manyfold::script::chooseOnMarker(run.device, Question::Spelling, 1);
  manyfold::script::chooseOnMarker(run.device, Question::Pronunciation, 1);
  manyfold::script::chooseOnMarker(run.device, Question::Pronunciation, 3);
  // 130 letters need more than three rows of 40 columns, which forces the wrapping and scrolling.
  // Two are then rubbed out, Esc clears the rest, and the wrong "BEACH" leads to the hint.
  run.device.when(manyfold::script::sentencePrompt()).typeKeyByKey(std::string(130, 'W') + "\b\b\x1b" + "BEACH\r");
  manyfold::script::continueFromHint(run.device);
  manyfold::script::typeSentenceAnswer(run.device, "BEACHES");
  manyfold::script::closeSentence(run.device);
  manyfold::script::continueFromScores(run.device);
  // Item 1 was answered step by step above, so the plain run starts at 2.
  manyfold::script::answerItemsRight(run.device, 2, 80);
  run.device.when("YOUR CHOICE: ").type("4\r");
  // The same prompt is awaited twice, once for each menu choice; the delay lets the first answer
  // take effect before the prompt is answered again.
  run.device.when("YOUR CHOICE: ").after(10).type("1\r");
  EXPECT_EQ(run.run(), manyfold::LessonEnd::ReturnToSystem);
  // Guards against an empty success: with few frames presented, a count of no wrong cells would
  // prove little.
  EXPECT_GT(terminal.frames(), 1000) << "frames";
  EXPECT_EQ(terminal.wrongCells(), 0) << terminal.firstWrong();
}

}  // namespace
