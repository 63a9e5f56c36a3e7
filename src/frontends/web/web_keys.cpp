// The page's key table: KeyboardEvent key names to the character codes and PC scan codes the core knows.
#include "frontends/web/web_keys.h"

#include <cstdint>

#include "screen/virtual_screen.h"

namespace manyfold {

namespace {

struct CharacterEntry {
  std::string_view key;
  char character;
};

// Keys with a name of their own that the core reads as characters ("Esc" is the older name of Escape). Tab
// is not one: the lesson has no use for it, and on a page it moves the focus to the page's buttons and back.
constexpr CharacterEntry kControlCharacters[] = {
    {"Enter", kEnter},
    {"Backspace", kBackspace},
    {"Escape", kEscape},
    {"Esc", kEscape},
};

struct ScanCodeEntry {
  std::string_view key;
  std::uint8_t scanCode;
};

// Keys without a character, with the older names some browsers give them. F10 never gets here; F6 is left to
// the browser, whose way it is from the page to its address bar and back.
// clang-format off
constexpr ScanCodeEntry kScanCodes[] = {
    {"F1", scan::kF1},
    {"F2", scan::kF1 + 1},
    {"F3", scan::kF1 + 2},
    {"F4", scan::kF1 + 3},
    {"F5", scan::kF1 + 4},
    {"F7", scan::kF1 + 6},
    {"F8", scan::kF1 + 7},
    {"F9", scan::kF1 + 8},
    {"F11", scan::kF11},
    {"F12", scan::kF12},
    {"ArrowUp", scan::kUp},
    {"Up", scan::kUp},
    {"ArrowDown", scan::kDown},
    {"Down", scan::kDown},
    {"ArrowLeft", scan::kLeft},
    {"Left", scan::kLeft},
    {"ArrowRight", scan::kRight},
    {"Right", scan::kRight},
    {"Home", scan::kHome},
    {"End", scan::kEnd},
    {"PageUp", scan::kPageUp},
    {"PageDown", scan::kPageDown},
    {"Insert", scan::kInsert},
    {"Delete", scan::kDelete},
    {"Del", scan::kDelete},
};
// clang-format on

// Browser shortcuts with Ctrl that a lesson must not be lost to: closing the tab and reloading the page.
constexpr char kCtrlShortcuts[] = {'w', 'W', 'r', 'R'};

constexpr int kTeacherKeyCode = 1 << 16;
constexpr int kKeyCode = 1 << 17;
constexpr int kRepeatCode = 1 << 18;
constexpr int kStopAtOnceCode = 1 << 19;
constexpr int kTapColumnCodeShift = 20;
constexpr int kKeptOnlyCode = -1;

PageKeyMeaning taken(InputEvent input) { return {input, true}; }

// A character is typed when no shortcut modifier is held; Ctrl with Alt is AltGr on some systems.
PageKeyMeaning meaningOfCharacter(char character, int modifiers) {
  const bool ctrl = (modifiers & kCtrlHeld) != 0;
  const bool alt = (modifiers & kAltHeld) != 0;
  if ((modifiers & kMetaHeld) == 0 && ctrl == alt) return taken(InputEvent::of(characterKey(character)));
  if (ctrl && !alt) {
    for (const char shortcut : kCtrlShortcuts) {
      if (shortcut == character) return {std::nullopt, true};
    }
  }
  return {};
}

}  // namespace

namespace {
PageKeyMeaning meaningOfPress(std::string_view key, int modifiers) {
  // Whatever Shift, Ctrl or Alt are held, F10 is the teacher key and never a key.
  if (key == "F10") return taken(InputEvent::teacherKey());
  for (const CharacterEntry& entry : kControlCharacters) {
    if (entry.key == key) return taken(InputEvent::of(characterKey(entry.character)));
  }
  for (const ScanCodeEntry& entry : kScanCodes) {
    if (entry.key == key) return taken(InputEvent::of(extendedKey(entry.scanCode)));
  }
  // A character outside ASCII is more than one byte long here, and is dropped whole.
  if (key.size() == 1 && key[0] >= ' ' && key[0] <= '~') return meaningOfCharacter(key[0], modifiers);
  return {};
}
}  // namespace

PageKeyMeaning meaningOfPageKey(std::string_view key, int modifiers) {
  PageKeyMeaning meaning = meaningOfPress(key, modifiers);
  if (!meaning.input || meaning.input->kind != InputEvent::Kind::Key) return meaning;
  Key& pressed = meaning.input->key;
  if ((modifiers & kRepeatedKey) != 0) pressed.repeated = true;
  const int tapColumn = (modifiers & kTapColumnMask) >> kTapColumnShift;
  if (pressed.isExtended() && pressed.scanCode == scan::kInsert && tapColumn <= kTextColumns) {
    pressed.tapColumn = static_cast<std::uint8_t>(tapColumn);
  }
  return meaning;
}

int pageKeyCode(const PageKeyMeaning& meaning) {
  if (!meaning.input) return meaning.keptFromBrowser ? kKeptOnlyCode : 0;
  if (meaning.input->kind == InputEvent::Kind::TeacherKey) return kTeacherKeyCode;
  if (meaning.input->kind == InputEvent::Kind::StopAtOnce) return kStopAtOnceCode;
  const Key key = meaning.input->key;
  return kKeyCode | key.tapColumn << kTapColumnCodeShift | (key.repeated ? kRepeatCode : 0) | key.scanCode << 8 |
         static_cast<unsigned char>(key.character);
}

InputEvent inputOfPageKeyCode(int code) {
  if (code == kTeacherKeyCode) return InputEvent::teacherKey();
  if (code == kStopAtOnceCode) return InputEvent::stopAtOnce();
  return InputEvent::of(Key{static_cast<char>(code & 0xFF), static_cast<std::uint8_t>((code >> 8) & 0xFF),
                            (code & kRepeatCode) != 0,
                            static_cast<std::uint8_t>((code >> kTapColumnCodeShift) & 0x3F)});
}

}  // namespace manyfold
