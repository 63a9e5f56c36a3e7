// The terminal's tables: columns as wide as their cells, narrowed widest first to fit, cells cut or wrapped.
#include "report/text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace manyfold {
namespace {

const std::vector<TableColumn> kColumns = {
    {"Name", Align::Left, 4}, {"N", Align::Right}, {"Words", Align::Left, 6, Overflow::Wrap}};
const std::vector<std::vector<std::string>> kRows = {{"ALEXANDRA", "7", "ONE TWO, THREE FOUR"}, {"BO", "12", ""}};

TEST(TextTableTest, AWideEnoughTableKeepsItsCellsWhole) {
  EXPECT_EQ(textTable(kColumns, kRows, 80),
            "Name        N  Words\n"
            "ALEXANDRA   7  ONE TWO, THREE FOUR\n"
            "BO         12\n");
}

TEST(TextTableTest, ColumnsAreNarrowedWidestFirstDownToTheirNarrowest) {
  struct Case {
    std::size_t width;
    std::vector<std::size_t> widths;
  };
  // The natural widths are 9, 2 and 19, with 4 for the gaps: 34 in all.
  for (const Case& c : {Case{34, {9, 2, 19}}, Case{33, {9, 2, 18}}, Case{24, {9, 2, 9}}, Case{22, {8, 2, 8}},
                        Case{16, {4, 2, 6}}, Case{3, {4, 2, 6}}}) {
    EXPECT_EQ(columnWidths(kColumns, kRows, c.width), c.widths) << "width " << c.width;
  }
}

TEST(TextTableTest, NarrowedCellsAreCutOrWrapped) {
  EXPECT_EQ(textTable(kColumns, kRows, 22),
            "Name       N  Words\n"
            "ALEXAND~   7  ONE TWO,\n"
            "              THREE\n"
            "              FOUR\n"
            "BO        12\n");
}

// A plain text breaks at its last space that fits; a list of tallies only between its entries.
TEST(WrappedLinesTest, BreaksAtASpaceOrBetweenTheEntriesOfAListOrInsideALongWord) {
  struct Case {
    bool list;
    std::string text;
    std::size_t width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {false, "", 5, {""}},
      {false, "SHORT", 5, {"SHORT"}},
      {false, "S x4, IES x1", 8, {"S x4,", "IES x1"}},
      {false, "A, LONGER LINE OF WORDS", 12, {"A, LONGER", "LINE OF", "WORDS"}},
      {false, "ABCDEFGHIJ", 4, {"ABCD", "EFGH", "IJ"}},
      {false, "A  B", 2, {"A ", "B"}},
      {true, "", 5, {""}},
      {true, "S x4, IES x1", 12, {"S x4, IES x1"}},
      {true, "S x4, IES x1", 11, {"S x4,", "IES x1"}},
      {true, "OTHER x4, EZ x2, S x1", 10, {"OTHER x4,", "EZ x2,", "S x1"}},
      {true, "GRASSES x3, GRASS x1", 12, {"GRASSES x3,", "GRASS x1"}},
      {true, "A VERY LONG ANSWER x1, B x2", 8, {"A VERY", "LONG", "ANSWER", "x1, B x2"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.list ? wrappedList(c.text, c.width) : wrappedLines(c.text, c.width), c.lines) << c.text;
  }
}

}  // namespace
}  // namespace manyfold
