// The window's key table: SDL key codes to the character codes and PC scan codes the core knows.
#include "frontends/window/window_keys.h"

#include <cstdint>

namespace manyfold {

namespace {

struct CharacterEntry {
  SDL_Keycode key;
  char character;
};

// Keys that the desktop gives no text for, but the core reads as characters.
constexpr CharacterEntry kControlCharacters[] = {
    {SDLK_RETURN, kEnter}, {SDLK_KP_ENTER, kEnter}, {SDLK_BACKSPACE, kBackspace},
    {SDLK_TAB, kTab},      {SDLK_ESCAPE, kEscape},
};

struct ScanCodeEntry {
  SDL_Keycode key;
  std::uint8_t scanCode;
};

// Keys without a character. F1 to F10 have consecutive scan codes; F10 never gets here.
constexpr ScanCodeEntry kScanCodes[] = {
    {SDLK_F1, scan::kF1},
    {SDLK_F2, scan::kF1 + 1},
    {SDLK_F3, scan::kF1 + 2},
    {SDLK_F4, scan::kF1 + 3},
    {SDLK_F5, scan::kF1 + 4},
    {SDLK_F6, scan::kF1 + 5},
    {SDLK_F7, scan::kF1 + 6},
    {SDLK_F8, scan::kF1 + 7},
    {SDLK_F9, scan::kF1 + 8},
    {SDLK_F11, scan::kF11},
    {SDLK_F12, scan::kF12},
    {SDLK_UP, scan::kUp},
    {SDLK_DOWN, scan::kDown},
    {SDLK_LEFT, scan::kLeft},
    {SDLK_RIGHT, scan::kRight},
    {SDLK_HOME, scan::kHome},
    {SDLK_END, scan::kEnd},
    {SDLK_PAGEUP, scan::kPageUp},
    {SDLK_PAGEDOWN, scan::kPageDown},
    {SDLK_INSERT, scan::kInsert},
    {SDLK_DELETE, scan::kDelete},
};

}  // namespace

KeyDownMeaning meaningOfKeyDown(SDL_Keycode key, Uint16 modifiers, bool repeated) {
  const auto keyOf = [repeated](Key pressed) { return InputEvent::of(repeated ? repeatOf(pressed) : pressed); };
  // Whatever Shift, Ctrl or Alt are held, F10 is the teacher key and never a key.
  if (key == SDLK_F10) return {InputEvent::teacherKey(), WindowAction::None};
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  if (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) return {std::nullopt, WindowAction::ToggleFullScreen};
  if (ctrl && key == SDLK_p) return {std::nullopt, WindowAction::ToggleSquarePixels};
  for (const CharacterEntry& entry : kControlCharacters) {
    if (entry.key == key) return {keyOf(characterKey(entry.character)), WindowAction::None};
  }
  for (const ScanCodeEntry& entry : kScanCodes) {
    if (entry.key == key) return {keyOf(extendedKey(entry.scanCode)), WindowAction::None};
  }
  return {};
}

void appendTextKeys(std::string_view utf8, bool repeated, std::vector<InputEvent>& events) {
  // Bytes of other characters are all above 127, so a character outside ASCII is dropped whole.
  for (const char character : utf8) {
    const auto code = static_cast<unsigned char>(character);
    if (code < ' ' || code > '~') continue;
    Key key = characterKey(character);
    key.repeated = repeated;
    events.push_back(InputEvent::of(key));
  }
}

}  // namespace manyfold
