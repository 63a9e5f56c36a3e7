#pragma once
// What the keyboard gives the core: a key with a character, a key without one (character 0 and its PC scan
// code), the teacher key, a stop at once, or a request to close the program (window closed, SIGTERM, SIGHUP).
// A key says whether it is a fresh press or an automatic repeat of a key held down, where the front end can
// tell.
#include <cstdint>

namespace manyfold {

struct Key {
  char character = 0;
  std::uint8_t scanCode = 0;  // only for keys without a character
  // An automatic repeat of a key held down: it types in a line, but answers nothing else (screen services).
  bool repeated = false;
  // A tap on the screen (the key Insert, which types nothing) names the text column it was on, 1 to 40; 0 for
  // every other key. Only the marker moved by hand looks at it.
  std::uint8_t tapColumn = 0;

  bool isCharacter(char wanted) const { return scanCode == 0 && character == wanted; }
  bool isExtended() const { return character == 0; }
  friend bool operator==(const Key&, const Key&) = default;
};

// The PC scan codes of the keys that have no character.
namespace scan {
inline constexpr std::uint8_t kF1 = 59;
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
}  // namespace scan

// The character codes the line input gives a meaning to.
inline constexpr char kEnter = '\r';
inline constexpr char kBackspace = '\b';
inline constexpr char kEscape = '\x1b';
inline constexpr char kTab = '\t';

inline Key characterKey(char character) { return Key{character, 0}; }
inline Key extendedKey(std::uint8_t scanCode) { return Key{0, scanCode}; }
inline Key tapOn(int column) { return Key{0, scan::kInsert, false, static_cast<std::uint8_t>(column)}; }
inline Key repeatOf(Key key) {
  key.repeated = true;
  return key;
}

struct InputEvent {
  // StopAtOnce is the teacher key from outside the keyboard (the page's Teacher button held): at a typing
  // prompt it first ends the line with ENTER, as a teacher at that keyboard would, so that the stop never
  // waits for one; anywhere else it is the teacher key.
  enum class Kind { Key, TeacherKey, StopAtOnce, CloseRequest };
  Kind kind = Kind::Key;
  Key key;

  static InputEvent of(Key key) { return {Kind::Key, key}; }
  static InputEvent teacherKey() { return {Kind::TeacherKey, {}}; }
  static InputEvent stopAtOnce() { return {Kind::StopAtOnce, {}}; }
  static InputEvent closeRequest() { return {Kind::CloseRequest, {}}; }
};

}  // namespace manyfold
