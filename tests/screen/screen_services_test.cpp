// Printing, wrapping, scrolling, numbers, the bell and the pen, keys and the type-ahead, on the scripted
// front end.
#include "screen/screen_services.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontends/scripted/scripted_device.h"

namespace manyfold {
namespace {

class ScreenServicesTest : public ::testing::Test {
 protected:
  ScriptedDevice device;
  // Built on the device above, so the order of these two members matters.
  ScreenServices services{device};
  const VirtualScreen& screen() const { return services.screen(); }
  std::string row(int number) const { return screen().rowText(number); }
};

TEST_F(ScreenServicesTest, ATextThatFitsARowButNotTheRestOfItStartsOnTheNextRow) {
  const std::string forty(40, 'A');
  // From column 2 only 39 cells are left, one too few for the forty letters, so the whole text
  // moves down and row 3 stays empty.
  services.locate(3, 2);
  services.printText(forty);
  EXPECT_EQ(row(3), std::string(40, ' '));
  EXPECT_EQ(row(4), forty);
  // The row is full, so the newline does not leave an empty row behind.
  EXPECT_EQ(screen().cursor(), (CellPosition{5, 1}));
}

TEST_F(ScreenServicesTest, ALongerTextStartsAtTheCursorAndWraps) {
  const std::string text = "THEN CHOOSE THE CORRECT PRONUNCIATION   OF THE PLURAL.";
  // The length matters: more than 40 characters can fit on no row, so the text is not moved to a
  // fresh row but broken after 40, with 14 left over.
  ASSERT_EQ(text.size(), 54u);
  services.locate(9, 1);
  services.printText(text);
  EXPECT_EQ(row(9), text.substr(0, 40));
  EXPECT_EQ(row(10), "OF THE PLURAL." + std::string(26, ' '));
  EXPECT_EQ(screen().cursor(), (CellPosition{11, 1}));

  // From column 10 there are 31 cells left, so 60 stars split into 31 and 29. A text of 40 or
  // fewer would have moved down whole.
  services.locate(1, 10);
  services.printText(std::string(60, '*'), Newline::No);
  EXPECT_EQ(row(1), std::string(9, ' ') + std::string(31, '*'));
  EXPECT_EQ(row(2).substr(0, 30), std::string(29, '*') + ' ');
}

TEST_F(ScreenServicesTest, ANewlinePastRow24ScrollsRowsOneTo24WithTheirPixelsAndLeavesRow25) {
  services.locate(1, 1);
  services.printText("TOP");
  services.locate(2, 1);
  services.printText("SECOND");
  services.locate(25, 1);
  // No newline here, so the one scroll under test comes from LAST.
  services.printText("BOTTOM", Newline::No);
  // The pen starts at the centre, (160, 100). The moves with B draw nothing and take it to (0, 0),
  // and R5 then lights x 0 to 5.
  services.drawPath("C1 BL160 BU100 R5");  // a short cyan line at the top of row 1
  services.locate(24, 1);
  services.printText("LAST");
  EXPECT_EQ(row(1).substr(0, 6), "SECOND");
  EXPECT_EQ(row(23).substr(0, 4), "LAST");
  EXPECT_EQ(row(24), std::string(40, ' '));
  EXPECT_EQ(row(25).substr(0, 6), "BOTTOM");
  EXPECT_EQ(screen().cursor(), (CellPosition{24, 1}));
  // The line drawn on row 1 scrolled away with its row; the white text pixels of "SECOND" moved to row 1.
  for (int x = 0; x <= 5; ++x) EXPECT_NE(screen().pixel(x, 0), Colour::Cyan) << x;
  // Six letters of 8 pixels make the 48 columns searched. Finding white there shows that the
  // pixels moved with the text and not just the characters.
  int litInRowOne = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 48; ++x) litInRowOne += screen().pixel(x, y) == Colour::White;
  EXPECT_GT(litInRowOne, 0);
}

// A number that is not negative gets a blank where the minus sign would stand, so 12 and -3 both
// start one cell after the text before them.
TEST_F(ScreenServicesTest, NumbersHaveASignPlaceAndATrailingSpace) {
  struct Case {
    long long number;
    std::string shown;
  };
  for (const Case& c : {Case{0, " 0 "}, Case{12, " 12 "}, Case{-3, "-3 "}, Case{81, " 81 "}}) {
    services.clearScreen();
    services.printText("SCORE: ", Newline::No);
    services.printNumber(c.number);
    // SCORE: and its blank take 7 cells. The extra cell at the end proves that nothing follows the
    // number's trailing space.
    EXPECT_EQ(row(1).substr(0, 7 + c.shown.size() + 1), "SCORE: " + c.shown + " ") << c.number;
    EXPECT_EQ(screen().cursor(), (CellPosition{2, 1})) << c.number;
  }
}

// The newline also takes the column back to 1, from row 13, column 5 to row 14, column 1.
TEST_F(ScreenServicesTest, TheBellRingsAndEndsWithANewline) {
  services.locate(13, 5);
  services.beep();
  EXPECT_EQ(device.bellCount(), 1);
  EXPECT_EQ(screen().cursor(), (CellPosition{14, 1}));
}

TEST_F(ScreenServicesTest, TheTitlePathDrawsTheFrameAndLeavesThePenAtItsLowerLeftCorner) {
  services.setGraphicsMode();
  // Clearing puts the pen at (160, 100), and the path is relative to that point.
  services.clearScreen();
  // The colour set here must last into the next drawPath call, which names none.
  services.drawPath("C1");
  // The blank moves go to (160, 60) and then (60, 60). The drawn ones go through (60, 20), (260,
  // 20) and (260, 60) and back to (60, 60).
  services.drawPath("BU40 BL100 U40 R200 D40 L200");
  EXPECT_EQ(screen().pen(), (PixelPoint{60, 60}));
  for (PixelPoint corner : {PixelPoint{60, 20}, PixelPoint{260, 20}, PixelPoint{260, 60}, PixelPoint{60, 60}}) {
    EXPECT_EQ(screen().pixel(corner.x, corner.y), Colour::Cyan) << corner.x << "," << corner.y;
  }
  int cyan = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) cyan += screen().pixel(x, y) == Colour::Cyan;
  // A line from x 60 to x 260 has 201 pixels, both ends included. The upright sides add only 39
  // each, because their corners are already counted: 402 + 78 = 480.
  EXPECT_EQ(cyan, 2 * 201 + 2 * 39);  // the outline and nothing else
  // The first four lie one pixel outside each side. The fifth is inside the frame, which must not
  // be filled, and the last is where the pen started, which the blank moves must leave dark.
  for (PixelPoint outside : {PixelPoint{59, 20}, PixelPoint{261, 60}, PixelPoint{160, 19}, PixelPoint{160, 61},
                             PixelPoint{160, 40}, PixelPoint{160, 100}}) {
    EXPECT_EQ(screen().pixel(outside.x, outside.y), Colour::Black) << outside.x << "," << outside.y;
  }
}

TEST_F(ScreenServicesTest, TextReplacesWhatWasDrawnInItsCell) {
  services.clearScreen();
  // Starts at (0, 0) and runs to x 319, across the full width.
  services.drawPath("C1 BU100 BL160 R319");  // along the top row of pixels
  services.locate(1, 1);
  services.printText("A", Newline::No);
  // All eight pixels are checked, because a cell is replaced whole, the background around the
  // letter included. Pixel 8 belongs to the next cell and keeps its line.
  for (int x = 0; x < 8; ++x) EXPECT_NE(screen().pixel(x, 0), Colour::Cyan) << x;
  EXPECT_EQ(screen().pixel(8, 0), Colour::Cyan);
}

TEST_F(ScreenServicesTest, ClearingBlanksEverythingAndCentresThePen) {
  services.locate(5, 5);
  services.printText("HELLO");
  // Moves the pen to x 170 and lights the pixels on the way, so the checks below can tell a pen
  // put back from one that never moved.
  services.drawPath("C1 R10");
  services.clearScreen();
  EXPECT_EQ(screen().cursor(), (CellPosition{1, 1}));
  EXPECT_EQ(screen().pen(), (PixelPoint{160, 100}));
  for (int number = 1; number <= kTextRows; ++number) EXPECT_EQ(row(number), std::string(40, ' '));
  EXPECT_EQ(screen().pixel(165, 100), Colour::Black);
}

// The third poll finds nothing and returns empty at once; the device's clock still stands at 0.
TEST_F(ScreenServicesTest, PollingNeverWaitsAndGivesCharactersAndExtendedKeys) {
  device.at(0).type("a").at(0).press(extendedKey(scan::kLeft));
  EXPECT_EQ(services.pollKey(), characterKey('a'));
  EXPECT_EQ(services.pollKey(), extendedKey(scan::kLeft));
  EXPECT_EQ(services.pollKey(), std::nullopt);
  EXPECT_EQ(device.now(), 0);
}

// A pause lasts its ticks; only a flash's states are made at least 0.165 s long, so that each is seen for
// 0.15 s. No key's answer waits on that.
TEST_F(ScreenServicesTest, APauseLastsItsTicksAndAFlashsStateNeverLessThanTheShortestPause) {
  EXPECT_EQ(kShortestPause, 4125) << "0.165 s of 40-microsecond ticks";
  const std::pair<Ticks, Ticks> flashStates[] = {
      {0, 0},
      {1, kShortestPause},
      {500, kShortestPause},
      {1000, kShortestPause},
      {kShortestPause, kShortestPause},
      {kShortestPause + 1, kShortestPause + 1},
      {20000, 20000},
  };
  for (const auto& [ticks, lasts] : flashStates) EXPECT_EQ(flashStateLength(ticks), lasts) << "a state of " << ticks;
  for (const Ticks ticks : {Ticks{0}, Ticks{1}, Ticks{500}, Ticks{1000}, Ticks{45000}}) {
    const Ticks start = device.now();
    services.pause(ticks);
    EXPECT_EQ(device.now() - start, ticks) << "a pause of " << ticks;
  }
}

TEST_F(ScreenServicesTest, ADwellEndsAtTheFirstTickWithAKey) {
  device.at(30).type("k").at(200).type("z");
  // Unlike a pause, a dwell is not stretched to the shortest pause: the empty one below lasts
  // exactly its 100 ticks, from 30 to 130.
  EXPECT_EQ(services.dwell(100), characterKey('k'));
  EXPECT_EQ(device.now(), 30);
  EXPECT_EQ(services.dwell(100), std::nullopt);
  EXPECT_EQ(device.now(), 130);
  // A key at the first tick after a dwell belongs to the next one.
  EXPECT_EQ(services.dwell(70), std::nullopt);
  // The dwell before ended at tick 200 without taking the z that comes at that same tick. This one
  // finds it at once, so no time passes.
  EXPECT_EQ(services.dwell(10), characterKey('z'));
  EXPECT_EQ(device.now(), 200);
}

// A front end is shown the screen before a wait only when it changed since it was last shown, so a long
// dwell or a key wait costs it nothing.
TEST_F(ScreenServicesTest, TheScreenIsPresentedBeforeAWaitOnlyWhenItChanged) {
  // The screen counts as changed before it has ever been shown, so even an untouched one is
  // presented once.
  services.pause(10);
  EXPECT_EQ(device.presentCount(), 1) << "the first wait shows the screen as it is";
  services.pause(10);
  services.locate(5, 5);
  services.pause(10);
  EXPECT_EQ(device.presentCount(), 1) << "nothing changed, only the cursor moved";
  services.printText("A");
  services.printText("B");
  EXPECT_EQ(device.presentCount(), 1) << "printing itself presents nothing";
  services.pause(10);
  services.pause(10);
  EXPECT_EQ(device.presentCount(), 2) << "two changes, one frame";
}

// "A" to "T": twenty keys in one burst, as a key held down or a flood comes.
const std::string kTwentyKeys = "ABCDEFGHIJKLMNOPQRST";

TEST_F(ScreenServicesTest, AtMostFifteenKeysWaitAndTheSixteenthOnwardsAreDropped) {
  device.at(0).type(kTwentyKeys).at(10'000).type("XY");
  // This pause is stretched to 4125 ticks, which still ends before X and Y come at 10,000.
  services.pause(50);  // the burst comes while nothing reads
  std::string taken;
  while (auto key = services.pollKey()) taken += key->character;
  EXPECT_EQ(taken, kTwentyKeys.substr(0, 15));
  // Runs from 4125 to 14,125, past the tick at which X and Y arrive.
  services.pause(10'000);  // read empty, the buffer takes keys again
  EXPECT_EQ(services.pollKey(), characterKey('X'));
  EXPECT_EQ(services.pollKey(), characterKey('Y'));
}

// These events must reach the lesson even when fifteen keys are waiting, or a flood of keys could
// lock the teacher out or keep the lesson from closing.
TEST_F(ScreenServicesTest, TeacherKeyPressesAndCloseRequestsAreNeverDroppedBehindAFullBuffer) {
  struct Case {
    const char* event;
    std::function<void(ScriptedDevice&)> comes;
    LessonInterrupt::Reason reason;
  };
  const Case cases[] = {
      {"the teacher key", [](ScriptedDevice& d) { d.teacherKey(); }, LessonInterrupt::Reason::TeacherKey},
      {"a request to close", [](ScriptedDevice& d) { d.closeRequest(); }, LessonInterrupt::Reason::CloseRequest},
  };
  for (const Case& c : cases) {
    // Each case needs its own device and services, since the flood and the interrupt leave both
    // changed.
    ScriptedDevice flooded;
    ScreenServices flooding{flooded};
    // A teacher key that is not armed is not served, so without this the first case would run
    // through its pause.
    flooding.armTeacherKey();
    flooded.at(0).type(kTwentyKeys);
    c.comes(flooded.at(5));
    try {
      flooding.pause(10);
      ADD_FAILURE() << c.event << " was dropped";
    } catch (const LessonInterrupt& interrupt) {
      EXPECT_EQ(interrupt.reason, c.reason) << c.event;
      // The pause would have lasted 4125 ticks; the interrupt ends it at the tick of the event.
      EXPECT_EQ(flooded.now(), 5) << c.event;
    }
  }
}

TEST_F(ScreenServicesTest, KeysTypedAheadOfALineAreItsFirstFifteen) {
  // ENTER comes at 10,000, when the line is already reading and there is room again. Sent with the
  // burst, it would be the 21st key and be dropped, and the line would not end.
  device.at(0).type(kTwentyKeys).at(10'000).type("\r");
  services.pause(100);
  EXPECT_EQ(services.inputLine(""), kTwentyKeys.substr(0, 15));
}

// A key held down: the press, then the desktop's repeats about every 33 ms (825 ticks).
constexpr Ticks kRepeatInterval = 825;

// Keys that come from holding must not answer one question after another. Each way of reading
// gives the A once and then skips its repeats until B is pressed.
TEST_F(ScreenServicesTest, AHeldKeyIsOnePressForADwellAndAKeyWait) {
  struct Case {
    const char* wait;
    std::function<std::optional<Key>(ScreenServices&)> waits;
  };
  const Case cases[] = {
      {"a dwell", [](ScreenServices& s) { return s.dwell(100'000); }},
      {"a wait for a key", [](ScreenServices& s) { return std::optional<Key>(s.waitForKey()); }},
      {"polling",
       [](ScreenServices& s) {
         // The first pause already outlasts both presses, so A and B are waiting together and each
         // call takes one of them. The repeats in between must neither be handed out nor fill the
         // buffer.
         s.pause(100'000);
         return s.pollKey();
       }},
  };
  for (const Case& c : cases) {
    ScriptedDevice held;
    ScreenServices holding{held};
    // Twenty repeats 825 ticks apart take at most 16,500 ticks, so the key is long released when B
    // comes at 50,000.
    held.at(10).hold(characterKey('A'), 20, kRepeatInterval).at(50'000).type("B");
    EXPECT_EQ(holding.pollKey(), std::nullopt) << c.wait;
    EXPECT_EQ(c.waits(holding), characterKey('A')) << c.wait << ": the press";
    EXPECT_EQ(c.waits(holding), characterKey('B')) << c.wait << ": the next fresh press, past every repeat";
  }
}

// While a line is typed the repeats do count. The held C gives two letters more than the held
// Backspace takes away, which leaves ABCC.
TEST_F(ScreenServicesTest, HeldLettersAndBackspaceRepeatInATypedLine) {
  device.at(0).typeKeyByKey("AB");
  device.hold(characterKey('C'), 4, kRepeatInterval);
  device.hold(characterKey(kBackspace), 2, kRepeatInterval);
  device.type("\r");
  EXPECT_EQ(services.inputLine(""), "ABCC");
  // The erased letters are blank on the screen too: six cells of text and 34 blanks fill the row.
  EXPECT_EQ(row(1), "? ABCC" + std::string(34, ' '));
}

TEST_F(ScreenServicesTest, RepeatsLeftOverFromALineAnswerNothing) {
  device.at(0).type("A\r");
  // Comes after the ENTER, so the line has ended and the repeat is still there when waitForKey
  // starts. It must be passed over, or a finger resting on A would answer the next question.
  device.press(repeatOf(characterKey('A')));
  device.at(10'000).type("K");
  EXPECT_EQ(services.inputLine(""), "A");
  EXPECT_EQ(services.waitForKey(), characterKey('K'));
}

// The notice beside the screen follows the letters typed in lines; the lines keep what was typed.
TEST_F(ScreenServicesTest, ALowerCaseLetterInALineShowsTheCapsLockNoticeAndACapitalTakesItAway) {
  struct Case {
    const char* typed;  // lines, each ended by ENTER
    std::vector<std::string> lines;
    // The changes of the notice in order, not one entry for each key: two lower-case lines in a
    // row give a single true, and a capital typed while no notice shows gives nothing.
    std::vector<bool> notices;
  };
  // In the last case no key is a letter, so the notice is not touched, and the comma ends the
  // result at 3 -. as in other lines.
  const Case cases[] = {
      {"brenax.03\r", {"brenax.03"}, {true}},
      {"OPa\r", {"OPa"}, {true}},
      {"a\rb\r", {"a", "b"}, {true}},
      {"aB\r", {"aB"}, {true, false}},
      {"a\rOPA\rc\r", {"a", "OPA", "c"}, {true, false, true}},
      {"BRENAX.03\r", {"BRENAX.03"}, {}},
      {"3 -.,'\r", {"3 -."}, {}},
  };
  for (const Case& c : cases) {
    ScriptedDevice typing;
    ScreenServices lines{typing};
    typing.at(0).typeKeyByKey(c.typed);
    std::vector<std::string> got;
    // Asks for as many lines as the case expects, since one call takes the keys only up to the
    // next ENTER.
    for (std::size_t line = 0; line < c.lines.size(); ++line) got.push_back(lines.inputLine(""));
    EXPECT_EQ(got, c.lines) << c.typed;
    EXPECT_EQ(typing.capsLockNotices(), c.notices) << c.typed;
  }
}

TEST_F(ScreenServicesTest, TheCapsLockNoticeIsOnlyForLinesAndGoesWhenALessonStarts) {
  device.at(0).type("k").at(0).typeKeyByKey("s\r");
  EXPECT_EQ(services.waitForKey(), characterKey('k'));
  EXPECT_TRUE(device.capsLockNotices().empty()) << "a lower-case key that answers a wait is no typing";
  // The s typed here brings the notice up, and setGraphicsMode below takes it down again, which
  // gives the true and the false in the list.
  services.inputLine("");
  services.setGraphicsMode();
  EXPECT_EQ(device.capsLockNotices(), (std::vector<bool>{true, false}));
}

// The front end hears when typed keys are read (a line, a named letter) and when the reading stops, and at
// no other wait.
TEST_F(ScreenServicesTest, TheFrontEndKnowsWhileTypedKeysAreRead) {
  device.type("x").type("a").type("S").type("AB\r").type("k").type("A").closeRequest();
  std::vector<std::vector<bool>> heard;
  const auto note = [&] { heard.push_back(device.typingInputs()); };
  services.waitForKey();
  note();
  services.waitForCharacter('S');  // "a" is dropped
  note();
  EXPECT_EQ(services.inputLine(""), "AB");
  note();
  services.dwell(100);
  note();
  EXPECT_THROW(services.inputLine(""), LessonInterrupt);
  note();
  using Calls = std::vector<bool>;
  EXPECT_EQ(heard, (std::vector<Calls>{{},
                                       {true, false},
                                       {true, false, true, false},
                                       {true, false, true, false},
                                       {true, false, true, false, true, false}}));
}

}  // namespace
}  // namespace manyfold
