// Fitting the columns to the width, then writing each row line by line, cell by cell.
#include "report/text_table.h"

#include <algorithm>
#include <numeric>

namespace manyfold {

namespace {
// Every cell passes through two stages: ColumnMeasure finds each column's widest text and narrows
// the widths to the limit, then rowLines breaks the cells to those widths and sets their lines
// side by side. textTable and tableRows run both stages over rows held in memory; a caller with a
// longer table calls measure for each row, then fitted, then tableHeading and tableRow with the
// result. The widths run parallel to the columns, so both must come from the same column list.
constexpr std::size_t kGap = 2;

std::string padded(const std::string& text, std::size_t width, Align align) {
  // Sizes are unsigned, so the test keeps a text wider than its column from asking for a huge
  // padding; such a text comes back whole.
  const std::string padding(width > text.size() ? width - text.size() : 0, ' ');
  return align == Align::Left ? text + padding : padding + text;
}

// The lines a cell takes in a column of `width`.
std::vector<std::string> cellLines(const std::string& cell, std::size_t width, Overflow overflow) {
  if (cell.size() <= width) return {cell};
  if (overflow == Overflow::Wrap) return wrappedLines(cell, width);
  if (overflow == Overflow::WrapList) return wrappedList(cell, width);
  // The mark takes the last place: "abcdefgh" in a width of 5 becomes "abcd~". Width 0 is handled
  // apart because width - 1 would wrap round to the largest size.
  return {width == 0 ? "" : cell.substr(0, width - 1) + "~"};
}

std::string rowLines(const std::vector<std::string>& cells, const std::vector<TableColumn>& columns,
                     const std::vector<std::size_t>& widths) {
  std::vector<std::vector<std::string>> lines;
  std::size_t height = 1;
  for (std::size_t column = 0; column < columns.size(); ++column) {
    // A row with fewer cells than columns is filled up with empty ones, and cells past the last
    // column are ignored.
    lines.push_back(cellLines(column < cells.size() ? cells[column] : "", widths[column], columns[column].overflow));
    height = std::max(height, lines.back().size());
  }
  std::string text;
  for (std::size_t at = 0; at < height; ++at) {
    std::string line;
    for (std::size_t column = 0; column < columns.size(); ++column) {
      if (column > 0) line += std::string(kGap, ' ');
      const std::string part = at < lines[column].size() ? lines[column][at] : "";
      line += padded(part, widths[column], columns[column].align);
    }
    // On a line of blanks alone the search gives npos, and npos + 1 is 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}
}  // namespace

std::vector<std::string> wrappedLines(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  // With a width of 0 the loop would take nothing off the text and never end.
  width = std::max<std::size_t>(width, 1);
  while (text.size() > width) {
    // One character more than fits is searched, so that a word ending exactly at the edge is kept
    // whole: "ab cd" at width 2 finds the space at 2 and gives "ab" and "cd".
    const std::string_view fitting = text.substr(0, width + 1);
    std::size_t space = fitting.rfind(' ');
    // A space at 0 would give an empty line, so it counts as no space and the word is broken at
    // the width.
    if (space == std::string_view::npos || space == 0) space = width;
    lines.emplace_back(text.substr(0, space));
    text.remove_prefix(space < text.size() && text[space] == ' ' ? space + 1 : space);
  }
  // The rest is added even when empty, so the result has at least one line; wrappedList relies on
  // that when it takes the last piece.
  lines.emplace_back(text);
  return lines;
}

std::vector<std::string> wrappedList(std::string_view text, std::size_t width) {
  constexpr std::string_view kSeparator = ", ";
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    const std::size_t end = text.find(kSeparator);
    const bool last = end == std::string_view::npos;
    // The entry with its "," when more follow.
    const std::string entry(text.substr(0, last ? text.size() : end + 1));
    text.remove_prefix(last ? text.size() : end + kSeparator.size());
    std::string joined = line;
    if (!joined.empty()) joined += ' ';
    joined += entry;
    // "S x4, IES x1" at width 8: "S x4," fits, but with "IES x1" it would be 12 long, so "S x4,"
    // is written out and "IES x1" starts the next line.
    if (joined.size() <= width) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    std::vector<std::string> pieces = wrappedLines(entry, width);
    // The last piece stays open, so that following entries can still join it. An entry that fits
    // the width comes back as a single piece.
    line = pieces.back();
    pieces.pop_back();
    lines.insert(lines.end(), pieces.begin(), pieces.end());
  }
  lines.push_back(line);
  return lines;
}

// Starting from the headings keeps a column at least as wide as its heading until fitted narrows
// it. The columns are held by reference and must outlive the measure.
ColumnMeasure::ColumnMeasure(const std::vector<TableColumn>& columns) : columns_(columns) {
  widest_.reserve(columns.size());
  for (const TableColumn& column : columns) widest_.push_back(column.heading.size());
}

void ColumnMeasure::measure(const std::vector<std::string>& row) {
  for (std::size_t column = 0; column < widest_.size() && column < row.size(); ++column) {
    widest_[column] = std::max(widest_[column], row[column].size());
  }
}

std::vector<std::size_t> ColumnMeasure::fitted(std::size_t width) const {
  std::vector<std::size_t> widths = widest_;
  const std::size_t gaps = columns_.empty() ? 0 : kGap * (columns_.size() - 1);
  std::size_t total = std::accumulate(widths.begin(), widths.end(), gaps);
  while (total > width) {
    // The column count stands for "none found yet".
    std::size_t widest = columns_.size();
    for (std::size_t column = 0; column < columns_.size(); ++column) {
      const bool narrowable = columns_[column].narrowest > 0 && widths[column] > columns_[column].narrowest;
      // The strict comparison gives ties to the leftmost column, so equal columns shrink in turn:
      // widths 10, 10 and 4 with gaps of 4 make 28, and a limit of 25 leaves 8, 9 and 4.
      if (narrowable && (widest == columns_.size() || widths[column] > widths[widest])) widest = column;
    }
    // Nothing more can give way, so the table stays wider than asked.
    if (widest == columns_.size()) break;
    --widths[widest];
    --total;
  }
  return widths;
}

std::string tableRow(const std::vector<std::string>& cells, const std::vector<TableColumn>& columns,
                     const std::vector<std::size_t>& widths) {
  return rowLines(cells, columns, widths);
}

std::string tableHeading(const std::vector<TableColumn>& columns, const std::vector<std::size_t>& widths) {
  std::vector<std::string> headings;
  headings.reserve(columns.size());
  for (const TableColumn& column : columns) headings.push_back(column.heading);
  return rowLines(headings, columns, widths);
}

std::vector<std::size_t> columnWidths(const std::vector<TableColumn>& columns,
                                      const std::vector<std::vector<std::string>>& rows, std::size_t width) {
  ColumnMeasure measure(columns);
  for (const auto& row : rows) measure.measure(row);
  return measure.fitted(width);
}

std::vector<std::string> tableRows(const std::vector<TableColumn>& columns,
                                   const std::vector<std::vector<std::string>>& rows, std::size_t width) {
  // All rows are measured before the first is laid out, since a later row may widen a column.
  const std::vector<std::size_t> widths = columnWidths(columns, rows, width);
  std::vector<std::string> lines{tableHeading(columns, widths)};
  lines.reserve(rows.size() + 1);
  for (const auto& row : rows) lines.push_back(rowLines(row, columns, widths));
  return lines;
}

std::string textTable(const std::vector<TableColumn>& columns, const std::vector<std::vector<std::string>>& rows,
                      std::size_t width) {
  std::string table;
  for (const std::string& row : tableRows(columns, rows, width)) table += row;
  return table;
}

}  // namespace manyfold
