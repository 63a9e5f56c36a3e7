#pragma once
// The text form of a whole number in the log and the score file: a sign place (a space, or "-"), then the
// digits, no trailing space. On screen the same form is followed by one space.
#include <string>

namespace manyfold {

inline std::string numberText(long long number) {
  std::string text(1, number < 0 ? '-' : ' ');
  text += std::to_string(number < 0 ? -number : number);
  return text;
}

}  // namespace manyfold
