// The failure screen's two text rules: a reason broken into rows at its blanks, and a folder too long for
// its rows shown by its end.
#include "lesson/failure_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace manyfold {
namespace {

TEST(WrappedRows, BreaksAtTheLastBlankThatFitsAndAWordTooLongWhereTheRowEnds) {
  struct Case {
    std::string text;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"", {}},
      {"FILE", {"FILE"}},
      {"FILE TOO LARGE", {"FILE", "TOO", "LARGE"}},
      {"ABCDE FGHIJ", {"ABCDE", "FGHIJ"}},      // the blank falls just past the row
      {"ABCD EFGHIJ", {"ABCD", "EFGHI", "J"}},  // a word longer than a row
      {"ABCDE  FG", {"ABCDE", "FG"}},           // blanks at a break are dropped
      {"ABCDEFGHIJKL", {"ABCDE", "FGHIJ", "KL"}},
      {"AB CD EF", {"AB CD", "EF"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrappedRows(c.text, 5), c.rows) << '[' << c.text << ']';
}

TEST(FittedText, KeepsWhatFitsAndElseTheEnd) {
  struct Case {
    std::string text;
    std::size_t cells;
    std::string shown;
  };
  const Case cases[] = {
      {"/school/class", 20, "/school/class"},
      {"/school/class", 13, "/school/class"},
      {"/school/class", 12, "...ool/class"},
      {"/school/class", 3, "..."},
      {"/school/class", 2, ".."},
  };
  for (const Case& c : cases) EXPECT_EQ(fittedText(c.text, c.cells), c.shown) << c.text << " in " << c.cells;
}

}  // namespace
}  // namespace manyfold
