#pragma once
// The pen's little drawing language: "C" n sets the colour; "U", "D", "L", "R" n move the pen n pixels,
// drawing a line; "B" before a move moves without drawing. Commands stand apart by spaces.
#include <string_view>
#include <vector>

namespace manyfold {

struct PathCommand {
  enum class Kind { Colour, Move };
  Kind kind = Kind::Move;
  int value = 0;       // the colour, or the length of the move
  int dx = 0, dy = 0;  // the move's direction
  bool draws = true;
  friend bool operator==(const PathCommand&, const PathCommand&) = default;
};

std::vector<PathCommand> parsePath(std::string_view commands);

}  // namespace manyfold
