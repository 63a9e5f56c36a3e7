// The page's key table: which key events reach the core, as what, which the browser is kept from, and how
// they travel through the page's queue of numbers.
#include "frontends/web/web_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/key_cases.h"

namespace manyfold {
namespace {

// Runs page key events through meaningOfPageKey and checks the two separate answers it gives: the
// input for the core, if there is one, and whether the browser is kept from the event. A second
// test covers the whole printable ASCII range. The last one takes meanings through pageKeyCode and
// back through inputOfPageKeyCode, the pair that turns an input into a single number and recovers
// it.
enum class Browser { KeptFrom, LeftAlone };

struct PageKeyCase {
  const char* name;
  const char* key;
  // Held keys and the repeat mark share this one set of bits, so a row can combine them, as
  // "Ctrl+W held down" does. Shift has no bit in these rows: it shows only in the key's text, "R"
  // instead of "r".
  int modifiers;
  // Empty when the event gives the core nothing, which alone doesn't say what happens to the
  // browser: Ctrl+W and Ctrl+C both give nothing, yet only Ctrl+W is kept from it.
  std::optional<InputEvent> input;
  Browser browser;
};

const std::optional<InputEvent> kTeacher = InputEvent::teacherKey();
const std::optional<InputEvent> kNothing = std::nullopt;

TEST(WebKeysTest, EachKeyEventMeansOneThing) {
  const std::vector<PageKeyCase> cases = {
      {"F10", "F10", 0, kTeacher, Browser::KeptFrom},
      {"Shift+F10", "F10", 0, kTeacher, Browser::KeptFrom},  // Shift only changes the key's text
      {"Ctrl+F10", "F10", kCtrlHeld, kTeacher, Browser::KeptFrom},
      {"Alt+F10", "F10", kAltHeld, kTeacher, Browser::KeptFrom},
      {"Ctrl+Alt+Meta+F10", "F10", kCtrlHeld | kAltHeld | kMetaHeld, kTeacher, Browser::KeptFrom},
      {"ENTER", "Enter", 0, character('\r'), Browser::KeptFrom},
      {"Ctrl+ENTER", "Enter", kCtrlHeld, character('\r'), Browser::KeptFrom},
      {"Backspace", "Backspace", 0, character('\b'), Browser::KeptFrom},
      // Tab and F6 move the focus out of the lesson and back: the browser's.
      {"Tab", "Tab", 0, kNothing, Browser::LeftAlone},
      {"Shift+Tab", "Tab", 0, kNothing, Browser::LeftAlone},
      {"F6", "F6", 0, kNothing, Browser::LeftAlone},
      {"Esc", "Escape", 0, character('\x1b'), Browser::KeptFrom},
      {"Esc by its older name", "Esc", 0, character('\x1b'), Browser::KeptFrom},
      {"F1", "F1", 0, extended(59), Browser::KeptFrom},
      {"F5", "F5", 0, extended(63), Browser::KeptFrom},
      {"F9", "F9", 0, extended(67), Browser::KeptFrom},
      {"F11", "F11", 0, extended(133), Browser::KeptFrom},
      {"F12", "F12", 0, extended(134), Browser::KeptFrom},
      {"Up", "ArrowUp", 0, extended(72), Browser::KeptFrom},
      {"Up by its older name", "Up", 0, extended(72), Browser::KeptFrom},
      {"Down", "ArrowDown", 0, extended(80), Browser::KeptFrom},
      {"Left", "ArrowLeft", 0, extended(75), Browser::KeptFrom},
      {"Alt+Left, the browser's Back", "ArrowLeft", kAltHeld, extended(75), Browser::KeptFrom},
      {"Right", "ArrowRight", 0, extended(77), Browser::KeptFrom},
      {"Home", "Home", 0, extended(71), Browser::KeptFrom},
      {"End", "End", 0, extended(79), Browser::KeptFrom},
      {"Page Up", "PageUp", 0, extended(73), Browser::KeptFrom},
      {"Page Down", "PageDown", 0, extended(81), Browser::KeptFrom},
      {"Insert", "Insert", 0, extended(82), Browser::KeptFrom},
      {"Delete", "Delete", 0, extended(83), Browser::KeptFrom},
      {"Delete by its older name", "Del", 0, extended(83), Browser::KeptFrom},
      // Characters as the system types them.
      {"s", "s", 0, character('s'), Browser::KeptFrom},
      {"S, with Shift or caps lock", "S", 0, character('S'), Browser::KeptFrom},
      {"space", " ", 0, character(' '), Browser::KeptFrom},
      {"tilde", "~", 0, character('~'), Browser::KeptFrom},
      {"AltGr as Ctrl+Alt", "@", kCtrlHeld | kAltHeld, character('@'), Browser::KeptFrom},
      {"a letter outside ASCII", "\xC3\xA9", 0, kNothing, Browser::LeftAlone},
      // Shortcuts type nothing; closing the tab and reloading are kept from the browser where it allows.
      {"Ctrl+W", "w", kCtrlHeld, kNothing, Browser::KeptFrom},
      {"Ctrl+Shift+R", "R", kCtrlHeld, kNothing, Browser::KeptFrom},
      {"Ctrl+C", "c", kCtrlHeld, kNothing, Browser::LeftAlone},
      {"Alt+S", "s", kAltHeld, kNothing, Browser::LeftAlone},
      {"Meta+S", "s", kMetaHeld, kNothing, Browser::LeftAlone},
      // Keys that are no keys to a student.
      {"Shift alone", "Shift", 0, kNothing, Browser::LeftAlone},
      {"caps lock", "CapsLock", 0, kNothing, Browser::LeftAlone},
      {"a dead key", "Dead", 0, kNothing, Browser::LeftAlone},
      {"an unknown key", "Unidentified", 0, kNothing, Browser::LeftAlone},
      {"the empty text", "", 0, kNothing, Browser::LeftAlone},
      // A key held down: its repeats say so; the teacher key is the teacher key however often it comes.
      {"s held down", "s", kRepeatedKey, repeated(character('s')), Browser::KeptFrom},
      {"Backspace held down", "Backspace", kRepeatedKey, repeated(character('\b')), Browser::KeptFrom},
      {"Down held down", "ArrowDown", kRepeatedKey, repeated(extended(80)), Browser::KeptFrom},
      {"F10 held down", "F10", kRepeatedKey, kTeacher, Browser::KeptFrom},
      {"Ctrl+W held down", "w", kCtrlHeld | kRepeatedKey, kNothing, Browser::KeptFrom},
      // A tap on the screen is Insert with the column it was on; only Insert carries one.
      {"a tap on column 1", "Insert", 1 << kTapColumnShift, tap(1), Browser::KeptFrom},
      {"a tap on column 40", "Insert", 40 << kTapColumnShift, tap(40), Browser::KeptFrom},
      {"a tap beside the columns", "Insert", 41 << kTapColumnShift, extended(82), Browser::KeptFrom},
      {"a column with a letter", "s", 12 << kTapColumnShift, character('s'), Browser::KeptFrom},
  };
  for (const PageKeyCase& testCase : cases) {
    const PageKeyMeaning meaning = meaningOfPageKey(testCase.key, testCase.modifiers);
    EXPECT_EQ(describe(meaning.input), describe(testCase.input)) << testCase.name;
    EXPECT_EQ(meaning.keptFromBrowser, testCase.browser == Browser::KeptFrom) << testCase.name;
  }
}

TEST(WebKeysTest, EveryPrintableAsciiCharacterIsTyped) {
  // The loop ends when typed reaches 127, one past '~', which still fits a signed char; a bound of
  // 127 inclusive would overflow it or never end.
  for (char typed = ' '; typed <= '~'; ++typed) {
    EXPECT_EQ(describe(meaningOfPageKey(std::string(1, typed), 0).input), describe(character(typed))) << typed;
  }
}

TEST(WebKeysTest, TheQueuesNumbersCarryEachInputAndSayWhatIsLeftToTheBrowser) {
  const PageKeyMeaning inputs[] = {
      {InputEvent::stopAtOnce(), true}, {kTeacher, true},     {character('\r'), true}, {character(' '), true},
      {character('~'), true},           {extended(59), true}, {extended(134), true},   {repeated(character('s')), true},
      {repeated(extended(80)), true},   {tap(1), true},       {tap(40), true},
  };
  for (const PageKeyMeaning& meaning : inputs) {
    const int code = pageKeyCode(meaning);
    ASSERT_GT(code, 0) << describe(meaning.input);
    EXPECT_EQ(describe(inputOfPageKeyCode(code)), describe(meaning.input));
  }
  EXPECT_EQ(pageKeyCode({kNothing, true}), -1);
  EXPECT_EQ(pageKeyCode({kNothing, false}), 0);
}

}  // namespace
}  // namespace manyfold
