// The window's key table: which key presses reach the core, as what, and which belong to the window.
#include "frontends/window/window_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/key_cases.h"

namespace manyfold {
namespace {

// Checks the two ways a key press arrives from SDL: as a key going down, through meaningOfKeyDown,
// and as typed text, through appendTextKeys. Keys with a printable character count only as text,
// so the key-down table expects nothing for them and the text tests pick them up; otherwise one
// press would type twice. The last test sends the repeat flag down both ways.
struct KeyDownCase {
  const char* name;
  SDL_Keycode key;
  Uint16 modifiers;
  std::optional<InputEvent> input;
  WindowAction action;
};

// Modifiers matter for some keys only. F10 is the teacher key whatever is held, and Shift+ENTER is
// still ENTER, but Alt+ENTER switches the full screen and gives no input. P types nothing here by
// itself, while with Ctrl it toggles the square pixels, with or without Shift.
TEST(WindowKeysTest, EachKeyDownMeansOneThing) {
  const std::optional<InputEvent> teacher = InputEvent::teacherKey();
  const std::vector<KeyDownCase> cases = {
      {"F10", SDLK_F10, KMOD_NONE, teacher, WindowAction::None},
      {"Shift+F10", SDLK_F10, KMOD_LSHIFT, teacher, WindowAction::None},
      {"Ctrl+F10", SDLK_F10, KMOD_RCTRL, teacher, WindowAction::None},
      {"Alt+F10", SDLK_F10, KMOD_LALT, teacher, WindowAction::None},
      {"Ctrl+Alt+Shift+F10", SDLK_F10, KMOD_CTRL | KMOD_ALT | KMOD_SHIFT, teacher, WindowAction::None},
      {"ENTER", SDLK_RETURN, KMOD_NONE, character('\r'), WindowAction::None},
      {"keypad ENTER", SDLK_KP_ENTER, KMOD_NUM, character('\r'), WindowAction::None},
      {"Shift+ENTER", SDLK_RETURN, KMOD_SHIFT, character('\r'), WindowAction::None},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, character('\b'), WindowAction::None},
      {"Tab", SDLK_TAB, KMOD_NONE, character('\t'), WindowAction::None},
      {"Esc", SDLK_ESCAPE, KMOD_NONE, character('\x1b'), WindowAction::None},
      {"Alt+ENTER", SDLK_RETURN, KMOD_LALT, std::nullopt, WindowAction::ToggleFullScreen},
      {"Alt+keypad ENTER", SDLK_KP_ENTER, KMOD_RALT, std::nullopt, WindowAction::ToggleFullScreen},
      {"Ctrl+P", SDLK_p, KMOD_LCTRL, std::nullopt, WindowAction::ToggleSquarePixels},
      {"Ctrl+Shift+P", SDLK_p, KMOD_RCTRL | KMOD_LSHIFT, std::nullopt, WindowAction::ToggleSquarePixels},
      {"F1", SDLK_F1, KMOD_NONE, extended(59), WindowAction::None},
      {"F2", SDLK_F2, KMOD_NONE, extended(60), WindowAction::None},
      {"F9", SDLK_F9, KMOD_NONE, extended(67), WindowAction::None},
      {"Shift+F9", SDLK_F9, KMOD_SHIFT, extended(67), WindowAction::None},
      {"F11", SDLK_F11, KMOD_NONE, extended(133), WindowAction::None},
      {"F12", SDLK_F12, KMOD_NONE, extended(134), WindowAction::None},
      {"Up", SDLK_UP, KMOD_NONE, extended(72), WindowAction::None},
      {"Down", SDLK_DOWN, KMOD_NONE, extended(80), WindowAction::None},
      {"Left", SDLK_LEFT, KMOD_NONE, extended(75), WindowAction::None},
      {"Right", SDLK_RIGHT, KMOD_NONE, extended(77), WindowAction::None},
      {"Home", SDLK_HOME, KMOD_NONE, extended(71), WindowAction::None},
      {"End", SDLK_END, KMOD_NONE, extended(79), WindowAction::None},
      {"Page Up", SDLK_PAGEUP, KMOD_NONE, extended(73), WindowAction::None},
      {"Page Down", SDLK_PAGEDOWN, KMOD_NONE, extended(81), WindowAction::None},
      {"Insert", SDLK_INSERT, KMOD_NONE, extended(82), WindowAction::None},
      {"Delete", SDLK_DELETE, KMOD_NONE, extended(83), WindowAction::None},
      // Keys with a character: it comes as text, so the key going down gives nothing.
      {"P", SDLK_p, KMOD_NONE, std::nullopt, WindowAction::None},
      {"Shift+P", SDLK_p, KMOD_SHIFT, std::nullopt, WindowAction::None},
      {"Alt+S", SDLK_s, KMOD_LALT, std::nullopt, WindowAction::None},
      {"space", SDLK_SPACE, KMOD_NONE, std::nullopt, WindowAction::None},
      {"digit 1", SDLK_1, KMOD_NONE, std::nullopt, WindowAction::None},
      {"keypad 8", SDLK_KP_8, KMOD_NUM, std::nullopt, WindowAction::None},
      // Keys that are no keys to a student.
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt, WindowAction::None},
      {"caps lock", SDLK_CAPSLOCK, KMOD_CAPS, std::nullopt, WindowAction::None},
      {"Ctrl alone", SDLK_LCTRL, KMOD_LCTRL, std::nullopt, WindowAction::None},
  };
  for (const KeyDownCase& testCase : cases) {
    // The false says that the key is not repeating; repeats have their own test at the end.
    const KeyDownMeaning meaning = meaningOfKeyDown(testCase.key, testCase.modifiers, false);
    // Input and action are both checked on each row, so a key meant for the window that also
    // reached the core would fail, as would a typed key that set off an action.
    EXPECT_EQ(describe(meaning.input), describe(testCase.input)) << testCase.name;
    EXPECT_EQ(meaning.action, testCase.action) << testCase.name;
  }
}

// Gives the characters of the keys that a text turns into, for comparison as one string. An
// extended key or another kind of event fails the calling test, but the loop goes on, so the
// string still shows all that came.
std::string textKeys(std::string_view utf8) {
  std::vector<InputEvent> events;
  appendTextKeys(utf8, false, events);
  std::string characters;
  for (const InputEvent& event : events) {
    EXPECT_EQ(event.kind, InputEvent::Kind::Key);
    EXPECT_FALSE(event.key.isExtended());
    characters += event.key.character;
  }
  return characters;
}

TEST(WindowKeysTest, TextInputGivesItsPrintableAsciiCharactersAsTheyCame) {
  struct TextCase {
    const char* name;
    std::string_view text;
    std::string_view keys;
  };
  // Outside ASCII each UTF-8 byte is 0x80 or more: the euro sign is E2 82 AC, and none of its
  // bytes may slip through as a key between A and B. Tab, ENTER, Backspace and Esc are dropped
  // here because they already count as keys going down. 0x7F lies just past '~', the last
  // character kept.
  const TextCase cases[] = {
      {"lower case stays lower case", "s", "s"},
      {"upper case stays upper case", "S", "S"},
      {"space, signs, digits and letters", " !~09azAZ", " !~09azAZ"},
      {"several characters from one input", "OPA", "OPA"},
      {"a letter outside ASCII is dropped whole", "\xC3\xA9", ""},
      {"a euro sign among letters", "A\u20ACB", "AB"},
      {"control characters are not text", "\t\r\b\x1b\x7f", ""},
  };
  for (const TextCase& testCase : cases) EXPECT_EQ(textKeys(testCase.text), testCase.keys) << testCase.name;

  // Sends the printable range as one text, which also shows that a long input keeps its order and
  // loses nothing.
  std::string printable;
  for (char character = ' '; character <= '~'; ++character) printable += character;
  EXPECT_EQ(textKeys(printable), printable);
}

// SDL's repeat flag of a key going down travels with the key, and with the text input that follows it.
TEST(WindowKeysTest, AKeyHeldDownSaysItsRepeats) {
  for (const bool repeated : {false, true}) {
    // Marks the expected input as repeated only in the second round. The function needs its
    // namespace here because the loop variable of the same name hides it.
    const auto expect = [repeated](std::optional<InputEvent> input) {
      return repeated ? manyfold::repeated(input) : input;
    };
    EXPECT_EQ(describe(meaningOfKeyDown(SDLK_BACKSPACE, KMOD_NONE, repeated).input), describe(expect(character('\b'))));
    EXPECT_EQ(describe(meaningOfKeyDown(SDLK_DOWN, KMOD_NONE, repeated).input), describe(expect(extended(80))));
    // Doesn't go through expect: the teacher key carries no repeat mark, so both rounds must give
    // the same event.
    EXPECT_EQ(describe(meaningOfKeyDown(SDLK_F10, KMOD_NONE, repeated).input), describe(InputEvent::teacherKey()));
    std::vector<InputEvent> events;
    appendTextKeys("k", repeated, events);
    // Has to stop the test if it fails, since the next line reads events[0].
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(describe(events[0]), describe(expect(character('k'))));
  }
}

}  // namespace
}  // namespace manyfold
