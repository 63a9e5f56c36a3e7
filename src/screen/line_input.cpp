/*
 * Edits a line key by key and then reads the finished text. LineEditor reports whether a key
 * changed its text, so that the caller echoes real changes alone. After ENTER the text goes
 * through lineResult, and leadingNumber can take a number from what that returns.
 */
#include "screen/line_input.h"

#include <cctype>

namespace manyfold {

namespace {
bool isTypable(char character) {
  const auto code = static_cast<unsigned char>(character);
  return character == kTab || (code >= 32 && code < 127);
}

// std::isdigit is undefined for negative values other than EOF, hence the cast.
bool isDigit(char character) { return std::isdigit(static_cast<unsigned char>(character)) != 0; }
}  // namespace

bool LineEditor::apply(Key key) {
  const bool erasesLast = key.isCharacter(kBackspace) || (key.isExtended() && key.scanCode == scan::kLeft);
  if (erasesLast) {
    if (text_.empty()) return false;
    text_.pop_back();
    return true;
  }
  if (key.isCharacter(kEscape)) {
    const bool hadText = !text_.empty();
    text_.clear();
    return hadText;
  }
  // The length limit is tested after the erasing keys, so a full line can still be shortened.
  if (key.isExtended() || !isTypable(key.character) || text_.size() >= kMaxLineKeys) return false;
  text_.push_back(key.character);
  return true;
}

std::string lineResult(std::string_view typed) {
  const auto start = typed.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  typed.remove_prefix(start);
  if (typed.front() == '"') {
    typed.remove_prefix(1);
    return std::string(typed.substr(0, typed.find('"')));
  }
  // Without a comma, find gives npos and substr takes the whole rest.
  return std::string(typed.substr(0, typed.find(',')));
}

double leadingNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  double sign = 1;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    if (text[at] == '-') sign = -1;
    ++at;
  }
  double value = 0;
  for (; at < text.size() && isDigit(text[at]); ++at) value = value * 10 + (text[at] - '0');
  if (at < text.size() && text[at] == '.') {
    double scale = 0.1;
    // For ".25" this adds 2 * 0.1, then 5 * 0.01.
    for (++at; at < text.size() && isDigit(text[at]); ++at, scale /= 10) value += (text[at] - '0') * scale;
  }
  return sign * value;
}

}  // namespace manyfold
