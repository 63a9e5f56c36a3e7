#pragma once
// How the window's keyboard becomes the core's input. Characters come from the desktop's text input, so the
// layout, AltGr, Shift and caps lock work as the desktop gives them; keys without a character go through one
// flat table of PC scan codes; F10 is the teacher key; two keys belong to the window itself.
#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "screen/keys.h"

namespace manyfold {

enum class WindowAction { None, ToggleFullScreen, ToggleSquarePixels };

// What a key going down means. A key whose character comes through text input means nothing here, so that
// no key arrives twice.
struct KeyDownMeaning {
  std::optional<InputEvent> input;
  WindowAction action = WindowAction::None;
};

// `repeated`: SDL's repeat flag, set when the key is held down and this is an automatic repeat.
KeyDownMeaning meaningOfKeyDown(SDL_Keycode key, Uint16 modifiers, bool repeated);

// Each printable ASCII character of a piece of text input, as a key; every other character is dropped. Text
// input says nothing of repeats: it comes right after its key went down and takes that key's `repeated`.
void appendTextKeys(std::string_view utf8, bool repeated, std::vector<InputEvent>& events);

}  // namespace manyfold
