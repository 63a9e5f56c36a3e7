/*
 * Lays out a failure on fixed rows of a cleared screen and returns after a key press. Only the
 * reason is wrapped here; callers shorten long facts beforehand with fittedText.
 */
#include "lesson/failure_screen.h"

#include <algorithm>
#include <cctype>

namespace manyfold {

namespace {
constexpr int kLastReasonRow = 13;

std::string upperCase(std::string text) {
  // std::toupper is undefined for negative values, which a plain char may hold.
  for (char& character : text) character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  return text;
}
}  // namespace

void showFailure(ScreenServices& screen, const FailureScreen& failure) {
  screen.clearScreen();
  screen.printAt(5, 1, failure.headline);
  int row = 7;
  for (const std::string& fact : failure.facts) screen.printAt(row++, 1, fact);
  screen.printAt(10, 1, "REASON:");
  row = 11;
  for (const std::string& line : wrappedRows(upperCase(failure.reason), kTextColumns)) {
    // Further rows of a long reason are dropped, as the advice begins on row 14.
    if (row <= kLastReasonRow) screen.printAt(row++, 1, line);
  }
  row = 14;
  for (const std::string& line : failure.advice) screen.printAt(row++, 1, line);
  screen.printAt(21, 1, failure.keyPrompt);
  screen.waitForKey();
}

std::vector<std::string> wrappedRows(std::string_view text, std::size_t width) {
  std::vector<std::string> rows;
  while (!text.empty()) {
    std::size_t length = std::min(text.size(), width);
    if (length < text.size()) {
      // Looking one character past the width keeps a word that just fits: at width 5, "HELLO
      // WORLD" has its blank at 5 and gives "HELLO" and "WORLD".
      const std::size_t blank = text.substr(0, width + 1).rfind(' ');
      if (blank != std::string_view::npos && blank > 0) length = blank;
    }
    rows.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return rows;
}

std::string fittedText(std::string_view text, std::size_t cells) {
  constexpr std::string_view kCut = "...";
  if (text.size() <= cells) return std::string(text);
  if (cells <= kCut.size()) return std::string(kCut.substr(0, cells));
  // With 10 cells, "/home/user/scores" keeps its last 7 characters: ".../scores".
  return std::string(kCut) + std::string(text.substr(text.size() - (cells - kCut.size())));
}

}  // namespace manyfold
