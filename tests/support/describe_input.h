#pragma once
// An input event as a short text, so that tables of key cases print what they got and what they wanted.
#include <optional>
#include <string>

#include "screen/keys.h"

namespace manyfold {

inline std::string describe(const std::optional<InputEvent>& input) {
  if (!input) return "nothing";
  switch (input->kind) {
    case InputEvent::Kind::TeacherKey: return "the teacher key";
    case InputEvent::Kind::CloseRequest: return "a close request";
    case InputEvent::Kind::Key: break;
  }
  return "key (" + std::to_string(static_cast<int>(input->key.character)) + ", " +
         std::to_string(static_cast<int>(input->key.scanCode)) + ")";
}

}  // namespace manyfold
