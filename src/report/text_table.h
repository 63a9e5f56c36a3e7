#pragma once
// A table of text for the terminal: columns as wide as their widest cell, two spaces apart, and narrowed,
// widest first, when the table is wider than the terminal. A narrowed cell is wrapped onto more lines, or
// cut to fit with a "~" at its end.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace manyfold {

enum class Align { Left, Right };
// Cut: cut to fit with a "~"; Wrap: broken between words; WrapList: a list ("S x4, IES x1") broken only
// between its entries, an entry itself only when it is wider than the column.
enum class Overflow { Cut, Wrap, WrapList };

struct TableColumn {
  std::string heading;
  Align align = Align::Left;
  std::size_t narrowest = 0;  // how narrow the column may become; 0 keeps it as wide as its cells
  Overflow overflow = Overflow::Cut;
};

// The heading line and the lines of each row (each cell one character per byte), each ended by a newline
// and without trailing blanks; no line is wider than `width` when the columns can be narrowed that far.
std::string textTable(const std::vector<TableColumn>& columns, const std::vector<std::vector<std::string>>& rows,
                      std::size_t width);

// The same table's heading and rows one by one, each entry its lines with their newlines.
std::vector<std::string> tableRows(const std::vector<TableColumn>& columns,
                                   const std::vector<std::vector<std::string>>& rows, std::size_t width);

// The widths the columns get: as wide as their cells, then narrowed one character at a time, the widest
// column that may still be narrowed first, until the table fits or none may be narrowed further.
std::vector<std::size_t> columnWidths(const std::vector<TableColumn>& columns,
                                      const std::vector<std::vector<std::string>>& rows, std::size_t width);

// The widths of a table too long to hold whole, measured one row at a time and then fitted as columnWidths
// fits them; its rows are then written one at a time with tableRow.
class ColumnMeasure {
 public:
  explicit ColumnMeasure(const std::vector<TableColumn>& columns);
  void measure(const std::vector<std::string>& row);
  std::vector<std::size_t> fitted(std::size_t width) const;

 private:
  const std::vector<TableColumn>& columns_;
  std::vector<std::size_t> widest_;
};

// One row's lines (the heading's, for the columns' headings) in columns of the given widths.
std::string tableRow(const std::vector<std::string>& cells, const std::vector<TableColumn>& columns,
                     const std::vector<std::size_t>& widths);
std::string tableHeading(const std::vector<TableColumn>& columns, const std::vector<std::size_t>& widths);

// `text` in lines of at most `width` characters, broken at the last space that fits (the space is dropped),
// else inside a word longer than a line.
std::vector<std::string> wrappedLines(std::string_view text, std::size_t width);

// A list of entries parted by ", " in lines of at most `width` characters, each line as many whole entries
// as fit (the ", " kept at its end); an entry wider than a line is wrapped as above.
std::vector<std::string> wrappedList(std::string_view text, std::size_t width);

}  // namespace manyfold
