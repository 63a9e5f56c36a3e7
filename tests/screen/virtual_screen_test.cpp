// What the screen records for the front ends besides its picture: the cells and pixel rows that changed
// since the last frame, and the input cursor while a line is typed.
#include "screen/virtual_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "frontends/scripted/scripted_device.h"
#include "screen/screen_services.h"

namespace manyfold {
namespace {

// A cell that a change should mark. Rows and columns count from 1, while the pixel rows beside
// them count from 0.
struct DamagedCell {
  int row;
  int column;
};

// Gives the marked pixel rows in rising order, so an expected list has to be in rising order too
// or the vectors differ.
std::vector<int> damagedPixelRows(const ScreenDamage& damage) {
  std::vector<int> rows;
  for (int y = 0; y < kScreenHeight; ++y) {
    if (damage.pixelRows[static_cast<std::size_t>(y)]) rows.push_back(y);
  }
  return rows;
}

// Turns a text row counted from 1 into its pixel rows counted from 0: with cells of 8 pixels, text
// row 3 gives pixel rows 16 to 23.
std::vector<int> pixelRowsOfTextRow(int row) {
  std::vector<int> rows;
  for (int y = (row - 1) * kCellSize; y < row * kCellSize; ++y) rows.push_back(y);
  return rows;
}

// Checks both directions for each change: the cells it lists are marked, and the number of marked
// cells on the whole screen equals the length of the list, so no other cell is marked.
TEST(ScreenDamage, EachChangeMarksItsCellsAndPixelRowsOnly) {
  struct Case {
    const char* change;
    std::function<void(VirtualScreen&)> make;
    std::vector<DamagedCell> cells;
    std::vector<int> pixelRows;
  };
  const Case cases[] = {
      {"nothing", [](VirtualScreen&) {}, {}, {}},
      {"a character",
       [](VirtualScreen& screen) {
         screen.moveCursor({3, 7});
         screen.putCharacter('A');
       },
       {{3, 7}},
       pixelRowsOfTextRow(3)},
      {"a character after a pending wrap",
       [](VirtualScreen& screen) {
         // Column 40 is the last one, so A leaves a wrap pending and stays on row 3. B carries the
         // wrap out and lands at row 4, column 1, which marks both rows.
         screen.moveCursor({3, 40});
         screen.putCharacter('A');
         screen.putCharacter('B');
       },
       {{3, 40}, {4, 1}},
       [] {
         // Row 3 goes in before row 4 to keep the rising order that damagedPixelRows gives.
         std::vector<int> rows = pixelRowsOfTextRow(3);
         for (int y : pixelRowsOfTextRow(4)) rows.push_back(y);
         return rows;
       }()},
      {"a pixel", [](VirtualScreen& screen) { screen.setPixel(61, 20, Colour::Cyan); }, {{3, 8}}, {20}},
      {"a pixel off the screen", [](VirtualScreen& screen) { screen.setPixel(320, 20, Colour::Cyan); }, {}, {}},
      {"moving the cursor",
       [](VirtualScreen& screen) {
         screen.moveCursor({9, 9});
       },
       {},
       {}},
  };
  for (const Case& c : cases) {
    VirtualScreen screen;
    // Drops whatever a new screen already reports as changed, so that only the change under test
    // is counted.
    screen.clearDamage();
    c.make(screen);
    std::size_t damagedCells = 0;
    for (const DamagedCell& cell : c.cells) {
      EXPECT_TRUE(screen.damage().cell(cell.row, cell.column)) << c.change << ": " << cell.row << "," << cell.column;
    }
    for (int row = 1; row <= kTextRows; ++row) {
      // A marked cell adds 1 and an unmarked one 0. The total proves the exact set only while no
      // case lists the same cell twice.
      for (int column = 1; column <= kTextColumns; ++column) damagedCells += screen.damage().cell(row, column);
    }
    EXPECT_EQ(damagedCells, c.cells.size()) << c.change;
    EXPECT_EQ(damagedPixelRows(screen.damage()), c.pixelRows) << c.change;
  }
}

TEST(ScreenDamage, ClearingAndScrollingMarkEverything) {
  for (const bool scroll : {false, true}) {
    VirtualScreen screen;
    screen.clearDamage();
    if (scroll) {
      // Row 24 is the last scrolling row, so a new line there scrolls the picture instead of just
      // moving the cursor down.
      screen.moveCursor({24, 1});
      screen.newLine();
    } else {
      screen.clear();
    }
    EXPECT_TRUE(screen.damage().cells.all()) << (scroll ? "scroll" : "clear");
    EXPECT_TRUE(screen.damage().pixelRows.all()) << (scroll ? "scroll" : "clear");
  }
}

TEST(ScreenDamage, StartsAgainOnceAFrameIsPresented) {
  ScriptedDevice device;
  ScreenServices services{device};
  services.printText("AB");
  EXPECT_TRUE(services.screen().damage().cell(1, 2));
  // The pause presents one frame, and presenting is what empties the damage that the printed text
  // had left.
  services.pause(1);
  EXPECT_EQ(device.presentCount(), 1);
  EXPECT_TRUE(services.screen().damage().cells.none());
  EXPECT_TRUE(services.screen().damage().pixelRows.none());
}

// A column of 41 in a case's cursor stands for a pending wrap. It is not a place to move to, so
// the loop has to bring that state about by printing.
TEST(InputCursor, StandsWhereTheNextLetterGoesOnlyWhileALineIsTyped) {
  struct Case {
    CellPosition cursor;
    CellPosition shownAt;
  };
  const Case cases[] = {
      {{5, 3}, {5, 3}},    {{5, 40}, {5, 40}},
      {{5, 41}, {6, 1}},    // a wrap is pending: the next letter starts the next row
      {{24, 41}, {24, 1}},  // ... which on the last scrolling row scrolls first
      {{25, 41}, {24, 1}},
  };
  for (const Case& c : cases) {
    VirtualScreen screen;
    // For column 41 the cursor goes to column 40 and an X is printed there, which fills the last
    // cell and leaves the wrap pending.
    screen.moveCursor({c.cursor.row, c.cursor.column > kTextColumns ? kTextColumns : c.cursor.column});
    if (c.cursor.column > kTextColumns) screen.putCharacter('X');
    EXPECT_EQ(screen.inputCursor(), std::nullopt);
    // Clears the marks left by the X, so that the mark checked next comes from showing the cursor.
    screen.clearDamage();
    screen.showInputCursor(true);
    EXPECT_EQ(screen.inputCursor(), c.shownAt) << c.cursor.row << "," << c.cursor.column;
    EXPECT_TRUE(screen.damage().cell(c.shownAt.row, c.shownAt.column)) << "the cursor's cell is drawn anew";
    screen.clearDamage();
    screen.showInputCursor(false);
    EXPECT_EQ(screen.inputCursor(), std::nullopt);
    EXPECT_TRUE(screen.damage().cell(c.shownAt.row, c.shownAt.column)) << "the cell the cursor left is drawn anew";
  }
}

TEST(InputCursor, FollowsTheEchoAndGoesWithEnter) {
  ScriptedDevice device;
  ScreenServices services{device};
  std::vector<std::optional<CellPosition>> seen;
  device
      .when([&seen](const VirtualScreen& screen) {
        // The condition holds at once, so it serves to note where the cursor stands before this
        // step's keys are typed.
        seen.push_back(screen.inputCursor());
        return true;
      })
      .type("AB");
  device
      .when([&seen](const VirtualScreen& screen) {
        seen.push_back(screen.inputCursor());
        return true;
      })
      .type("\b");
  device
      .when([&seen](const VirtualScreen& screen) {
        seen.push_back(screen.inputCursor());
        return true;
      })
      .type("\r");
  services.locate(10, 1);
  EXPECT_EQ(services.inputLine("NAME"), "A");
  // The echo starts at column 7, two cells past the end of the four-letter prompt. A and B move
  // the cursor to column 9, and the backspace takes it back to 8.
  const std::vector<std::optional<CellPosition>> expected{CellPosition{10, 7}, CellPosition{10, 9},
                                                          CellPosition{10, 8}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(services.screen().inputCursor(), std::nullopt);
}

TEST(InputCursor, GoesWhenAClosedProgramBreaksTheLineOff) {
  ScriptedDevice device;
  ScreenServices services{device};
  device.type("AB").closeRequest();
  // The line ends by an exception here and not by ENTER, so the cursor has to be hidden on that
  // way out as well.
  EXPECT_THROW(services.inputLine(""), LessonInterrupt);
  EXPECT_EQ(services.screen().inputCursor(), std::nullopt);
}

// Where the typed line began stays known after ENTER, moves up as the screen scrolls, and goes with its row
// or with a clear.
TEST(LineStart, StaysAtTheEchosFirstCellUntilItScrollsAwayOrTheScreenIsCleared) {
  VirtualScreen screen;
  EXPECT_EQ(screen.lineStart(), std::nullopt);
  const std::uint64_t clears = screen.clearCount();
  screen.moveCursor({23, 3});
  // Showing the cursor fixes the line's start at row 23, column 3. Neither the letter printed next
  // nor hiding the cursor moves it.
  screen.showInputCursor(true);
  screen.putCharacter('A');
  screen.showInputCursor(false);
  EXPECT_EQ(screen.lineStart(), (CellPosition{23, 3}));
  screen.moveCursor({24, 1});
  screen.newLine();  // scrolls once
  EXPECT_EQ(screen.lineStart(), (CellPosition{22, 3}));
  // The cursor stays on row 24, so each new line scrolls once more. The start stands on row 22: 21
  // scrolls would bring it to row 1, and the 22nd pushes it off.
  for (int scroll = 0; scroll < 22; ++scroll) screen.newLine();
  EXPECT_EQ(screen.lineStart(), std::nullopt) << "scrolled off the top";
  // Begins a new line first, so that the clear has a start to forget.
  screen.showInputCursor(true);
  screen.clear();
  EXPECT_EQ(screen.lineStart(), std::nullopt);
  // Only the clear is counted; the 23 scrolls before it leave the count alone.
  EXPECT_EQ(screen.clearCount(), clears + 1);
}

}  // namespace
}  // namespace manyfold
