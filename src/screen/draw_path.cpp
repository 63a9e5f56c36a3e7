/*
 * Turns drawing text into a list of pen steps: parsePath cuts the text at spaces and hands each
 * word to parseOne, which reads an optional B, one letter and a decimal number.
 */
#include "screen/draw_path.h"

#include <cassert>
#include <cctype>

namespace manyfold {

namespace {
PathCommand parseOne(std::string_view word) {
  PathCommand command;
  // The B only switches drawing off; the letter after it is read as usual, so "BU10" gives draws
  // false, dy -1 and value 10.
  if (word.front() == 'B') {
    command.draws = false;
    word.remove_prefix(1);
  }
  assert(!word.empty() && "drawing command without a letter");
  const char letter = word.front();
  for (char digit : word.substr(1)) {
    assert(std::isdigit(static_cast<unsigned char>(digit)) && "drawing command with a bad number");
    command.value = command.value * 10 + (digit - '0');
  }
  switch (letter) {
    case 'C': command.kind = PathCommand::Kind::Colour; break;
    case 'U': command.dy = -1; break;
    case 'D': command.dy = 1; break;
    case 'L': command.dx = -1; break;
    case 'R': command.dx = 1; break;
    default: assert(false && "unknown drawing command");
  }
  return command;
}
}  // namespace

std::vector<PathCommand> parsePath(std::string_view commands) {
  std::vector<PathCommand> parsed;
  while (!commands.empty()) {
    const auto start = commands.find_first_not_of(' ');
    // Only spaces are left, so trailing blanks add no command and parseOne never gets an empty
    // word.
    if (start == std::string_view::npos) break;
    commands.remove_prefix(start);
    const auto end = commands.find(' ');
    parsed.push_back(parseOne(commands.substr(0, end)));
    commands.remove_prefix(end == std::string_view::npos ? commands.size() : end);
  }
  return parsed;
}

}  // namespace manyfold
