// The screen read out: rows compared with the last frame as heard (the typed echo blanked), each new text
// said unless it was said since the screen was cleared, and the marker's word said last, at every step.
#include "frontends/shared/screen_reading.h"

#include <algorithm>

namespace manyfold {

namespace {

// A cell counted from the top of the screen as it was before any scrolling, so that it stays the same cell
// as its row moves up.
std::uint64_t unscrolledCell(const VirtualScreen& screen, CellPosition at) {
  return screen.scrollCount() * kTextColumns + static_cast<std::uint64_t>((at.row - 1) * kTextColumns + at.column - 1);
}

std::uint64_t endOfRow(std::uint64_t cell) { return (cell / kTextColumns + 1) * kTextColumns; }

std::string joined(const std::vector<std::string>& texts, char between) {
  std::string all;
  for (const std::string& text : texts) {
    if (!all.empty()) all += between;
    all += text;
  }
  return all;
}

}  // namespace

std::string readableText(std::string_view row) {
  std::string text;
  for (const char character : row) {
    if (character != ' ') {
      text += character;
    } else if (!text.empty() && text.back() != ' ') {
      text += ' ';
    }
  }
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::optional<std::string> markerWord(std::string_view row, std::string_view rowBelow) {
  const auto first = row.find('X');
  if (first == std::string_view::npos || row.find_first_not_of("X ") != std::string_view::npos) return std::nullopt;
  const auto last = row.find_last_of('X');
  std::vector<std::string> words;
  for (auto start = rowBelow.find_first_not_of(' '); start != std::string_view::npos;
       start = rowBelow.find_first_not_of(' ', start)) {
    const auto end = std::min(rowBelow.find(' ', start), rowBelow.size());
    if (start <= last && end > first) words.emplace_back(rowBelow.substr(start, end - start));
    start = end;
  }
  if (words.empty()) return std::nullopt;
  return joined(words, ' ');
}

ScreenReadout ScreenReading::follow(const VirtualScreen& screen) {
  if (clears_ != screen.clearCount()) startAfresh(screen);
  followEcho(screen);
  ScreenReadout readout;
  std::vector<std::string> said;
  std::optional<std::string> marker;
  for (int row = 1; row <= kTextRows; ++row) {
    const std::string text = screen.rowText(row);
    const auto word = row < kTextRows ? markerWord(text, screen.rowText(row + 1)) : std::nullopt;
    readout.rows.at(static_cast<std::size_t>(row - 1)) = word ? *word : readableText(text);
    std::string heard = heardRow(screen, row);
    std::string& lastHeard = heard_.at(static_cast<std::size_t>(row - 1));
    if (heard == lastHeard) continue;
    lastHeard = heard;
    const std::string readable = readableText(heard);
    if (readable.empty()) continue;
    if (word) {
      marker = word;
    } else if (!alreadySaid(readable)) {
      said_.push_back(readable);
      said.push_back(readable);
    }
  }
  if (marker) said.push_back(*marker);
  readout.announcement = joined(said, '\n');
  return readout;
}

void ScreenReading::startAfresh(const VirtualScreen& screen) {
  clears_ = screen.clearCount();
  heard_.fill(std::string(kTextColumns, ' '));
  said_.clear();
}

// A line's echo runs from its first cell to the end of the furthest row the cursor reached; the letters
// typed after the last frame (with ENTER, say) are in that row too.
void ScreenReading::followEcho(const VirtualScreen& screen) {
  const auto start = screen.lineStart();
  if (!start) {
    echoStart_.reset();
    return;
  }
  const std::uint64_t startCell = unscrolledCell(screen, *start);
  if (echoStart_ != startCell) {
    echoStart_ = startCell;
    echoLastRowEnd_ = endOfRow(startCell);
  }
  if (const auto cursor = screen.inputCursor()) {
    echoLastRowEnd_ = std::max(echoLastRowEnd_, endOfRow(unscrolledCell(screen, *cursor)));
  }
}

std::string ScreenReading::heardRow(const VirtualScreen& screen, int row) const {
  std::string text = screen.rowText(row);
  if (!echoStart_) return text;
  for (int column = 1; column <= kTextColumns; ++column) {
    const std::uint64_t cell = unscrolledCell(screen, {row, column});
    if (cell >= *echoStart_ && cell < echoLastRowEnd_) text.at(static_cast<std::size_t>(column - 1)) = ' ';
  }
  return text;
}

bool ScreenReading::alreadySaid(const std::string& text) const {
  return std::find(said_.begin(), said_.end(), text) != said_.end();
}

}  // namespace manyfold
