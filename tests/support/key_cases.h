#pragma once
// For tables of key cases: the input events a case expects, and an input event as a short text, so that
// a failing case prints what it got and what it wanted.
#include <cstdint>
#include <optional>
#include <string>

#include "screen/keys.h"

namespace manyfold {

inline std::optional<InputEvent> character(char wanted) { return InputEvent::of(characterKey(wanted)); }
inline std::optional<InputEvent> extended(int scanCode) {
  return InputEvent::of(extendedKey(static_cast<std::uint8_t>(scanCode)));
}

inline std::optional<InputEvent> tap(int column) { return InputEvent::of(tapOn(column)); }

inline std::optional<InputEvent> repeated(const std::optional<InputEvent>& input) {
  return InputEvent::of(repeatOf(input->key));
}

inline std::string describe(const std::optional<InputEvent>& input) {
  if (!input) return "nothing";
  switch (input->kind) {
    case InputEvent::Kind::TeacherKey: return "the teacher key";
    case InputEvent::Kind::StopAtOnce: return "a stop at once";
    case InputEvent::Kind::CloseRequest: return "a close request";
    case InputEvent::Kind::Key: break;
  }
  const Key& key = input->key;
  return "key (" + std::to_string(static_cast<int>(key.character)) + ", " +
         std::to_string(static_cast<int>(key.scanCode)) + (key.repeated ? ", repeated" : "") +
         (key.tapColumn != 0 ? ", tap on column " + std::to_string(key.tapColumn) : "") + ")";
}

}  // namespace manyfold
