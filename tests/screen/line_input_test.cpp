// The typed line: its editing keys, its echo, and the result rules, on the scripted front end.
#include "screen/line_input.h"

#include <gtest/gtest.h>

#include "frontends/scripted/scripted_device.h"
#include "screen/screen_services.h"

namespace manyfold {
namespace {

// Leading blanks and tabs are skipped, then a comma ends the result. A quote as the first
// character changes that: the text runs to the closing quote, commas included, and what follows is
// dropped, while a missing closing quote takes the rest of the line. Blanks at the end are kept,
// and a quote further in is an ordinary character.
TEST(LineResult, FollowsTheRulesForBlanksQuotesAndCommas) {
  struct Case {
    std::string typed;
    std::string result;
  };
  // clang-format off
  const Case cases[] = {
      {"JOBS", "JOBS"},
      {"   JOBS", "JOBS"},
      {"\t \tJOBS", "JOBS"},
      {"JOBS ", "JOBS "},
      {"JOBS,AND MORE", "JOBS"},
      {"\"JOBS\"", "JOBS"},
      {"  \"JOBS, TOO\" AFTER", "JOBS, TOO"},
      {"\"OPEN", "OPEN"},
      {",", ""},
      {"", ""},
      {"   ", ""},
      {"A \"B\" C", "A \"B\" C"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(lineResult(c.typed), c.result) << '[' << c.typed << ']';
}

// Text after the number is ignored, so 1X gives 1, and text that starts with no number gives 0
// instead of an error.
TEST(LeadingNumber, ReadsTheNumberAtTheStartOrZero) {
  struct Case {
    std::string text;
    double number;
  };
  const Case cases[] = {{"3", 3}, {"2.5", 2.5}, {"1X", 1}, {"X", 0}, {"", 0}, {" 2", 2}, {"-1", -1}, {".5", 0.5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.number) << '[' << c.text << ']';
}

// Keys as a person types them; "<" stands for Backspace, "{" for the Left arrow, "~" for Esc.
std::vector<Key> keysOf(std::string_view typed) {
  std::vector<Key> keys;
  for (char character : typed) {
    switch (character) {
      case '<': keys.push_back(characterKey(kBackspace)); break;
      case '{': keys.push_back(extendedKey(scan::kLeft)); break;
      case '~': keys.push_back(characterKey(kEscape)); break;
      default: keys.push_back(characterKey(character));
    }
  }
  return keys;
}

class InputLineTest : public ::testing::Test {
 protected:
  // The device must be declared before the services, which are built on it.
  ScriptedDevice device;
  ScreenServices services{device};

  // Queues the keys and then ENTER before it calls inputLine, because the call returns only once
  // the line is ended.
  std::string typeLine(std::string_view prompt, const std::vector<Key>& keys) {
    for (Key key : keys) device.press(key);
    device.type("\r");
    return services.inputLine(prompt);
  }
};

TEST_F(InputLineTest, EditingKeysAndResultRules) {
  struct Case {
    std::string typed;
    std::string result;
  };
  // The Left arrow erases like Backspace, Backspace on an empty line does nothing, and Esc empties
  // the whole line so that typing starts again.
  const Case cases[] = {
      {"JOBS", "JOBS"},       {"JOBX<S", "JOBS"},   {"JOBX{S", "JOBS"}, {"<<JOBS", "JOBS"},
      {"WRONG~JOBS", "JOBS"}, {"  JOBS", "JOBS"},   {"\tJOBS", "JOBS"}, {"JOBS,X", "JOBS"},
      {"\"JO,BS\"", "JO,BS"}, {"JOBS  ", "JOBS  "}, {"", ""},           {"ab~", ""},
  };
  for (const Case& c : cases) {
    // Gives each case an empty screen, so the echo of one case never decides where the next one
    // starts.
    services.clearScreen();
    EXPECT_EQ(typeLine("", keysOf(c.typed)), c.result) << '[' << c.typed << ']';
  }
}

TEST_F(InputLineTest, KeepsAtMost255KeysAndIgnoresKeysWithoutMeaning) {
  std::vector<Key> keys(300, characterKey('A'));
  keys.push_back(extendedKey(scan::kF1));
  keys.push_back(characterKey('\x01'));
  EXPECT_EQ(typeLine("", keys), std::string(255, 'A'));

  // The line is exactly full. Backspace frees one place and B takes it, which leaves 254 letters
  // and the B.
  keys.assign(255, characterKey('A'));
  keys.push_back(characterKey(kBackspace));
  keys.push_back(characterKey('B'));
  EXPECT_EQ(typeLine("", keys), std::string(254, 'A') + "B");
}

TEST_F(InputLineTest, ShowsThePromptAndTheEchoThenMovesToTheNextRow) {
  services.locate(21, 1);
  const std::string typed = typeLine("YOUR CHOICE: ", keysOf("4X<"));
  EXPECT_EQ(typed, "4");
  // The prompt takes 13 cells and is followed by a question mark and a blank. The last of the 17
  // cells is where the X stood before it was erased.
  EXPECT_EQ(services.screen().rowText(21).substr(0, 17), "YOUR CHOICE: ? 4 ");
  EXPECT_EQ(services.screen().cursor(), (CellPosition{22, 1}));
}

// Erasing must step back from column 1 of row 24 to column 40 of row 23. The letters there were
// printed on row 24 before the scroll, so a remembered row number would erase the wrong cells.
TEST_F(InputLineTest, ErasingFollowsAnEchoThatWrappedAndScrolled) {
  services.locate(24, 1);
  std::vector<Key> keys(45, characterKey('Q'));
  for (int erased = 0; erased < 10; ++erased) keys.push_back(characterKey(kBackspace));
  EXPECT_EQ(typeLine("", keys), std::string(35, 'Q'));
  // "? " and 38 letters filled row 24, which scrolled to row 23; 7 letters wrapped onto row 24, then
  // ten were erased: row 24 is blank again and row 23 has lost its last three.
  EXPECT_EQ(services.screen().rowText(23), "? " + std::string(35, 'Q') + "   ");
  // ENTER only moves from row 23 to row 24 and does not scroll again, so both rows can still be
  // checked where they are.
  EXPECT_EQ(services.screen().rowText(24), std::string(40, ' '));
}

// ENTER alone and a line with no number both give 0; inputNumber does not ask again.
TEST_F(InputLineTest, NumbersAreReadFromTheStartOfTheLine) {
  struct Case {
    std::string typed;
    double number;
  };
  for (const Case& c : {Case{"3", 3}, Case{"2.5", 2.5}, Case{"1X", 1}, Case{"X", 0}, Case{"", 0}}) {
    device.type(c.typed + "\r");
    EXPECT_DOUBLE_EQ(services.inputNumber(""), c.number) << '[' << c.typed << ']';
  }
}

}  // namespace
}  // namespace manyfold
