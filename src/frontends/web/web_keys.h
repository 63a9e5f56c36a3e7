#pragma once
// How the page's keyboard events become the core's input. Characters come as the browser types them (a
// KeyboardEvent key of one printable ASCII character), so the layout, AltGr, Shift and caps lock work as the
// system gives them; keys without a character go through one flat table of PC scan codes; F10 is the teacher key.
#include <optional>
#include <string_view>

#include "screen/keys.h"

namespace manyfold {

// The modifier keys held with a key, one bit each, as the page reports them.
inline constexpr int kCtrlHeld = 1;
inline constexpr int kAltHeld = 2;
inline constexpr int kMetaHeld = 4;
// Not a modifier: the key is an automatic repeat of a key held down (the event's `repeat`).
inline constexpr int kRepeatedKey = 8;
// Not a modifier either: a tap on the screen (the key Insert) gives the text column it was on, 1 to 40, in
// these bits, so that the marker moved by hand can be moved to a choice by a tap.
inline constexpr int kTapColumnShift = 8;
inline constexpr int kTapColumnMask = 0x3F << kTapColumnShift;

struct PageKeyMeaning {
  std::optional<InputEvent> input;
  // Whether the browser is kept from its own use of the key (help, reload, moving the focus, the menu bar).
  bool keptFromBrowser = false;
};

// The meaning of a key going down, from the event's `key` text and the modifiers held.
PageKeyMeaning meaningOfPageKey(std::string_view key, int modifiers);

// The page keeps the input of its key events in a queue of numbers: a positive number for an input event,
// -1 for a key kept from the browser that is no input, 0 for a key that is left to the browser.
int pageKeyCode(const PageKeyMeaning& meaning);
// The input event of a positive code.
InputEvent inputOfPageKeyCode(int code);

}  // namespace manyfold
