// The CSV tables: RFC 4180 quoting, CR LF row ends, UTF-8, and typed text that cannot become a formula.
#include "report/csv_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace manyfold {
namespace {

TEST(CsvFieldTest, QuotedOnlyWhereNeededWithQuotesDoubledAndNoFormulas) {
  struct Case {
    std::string text;
    std::string field;
  };
  const Case cases[] = {
      {"BRENAX.0", "BRENAX.0"},
      {"", ""},
      {"X, Y", "\"X, Y\""},
      {"SAY \"HI\"", "\"SAY \"\"HI\"\"\""},
      {"A\rB", "\"A\rB\""},
      {"A\nB", "\"A\nB\""},
      {"=1+1", "'=1+1"},
      {"+1", "'+1"},
      {"-3", "'-3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tX", "'\tX"},
      {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
      {"J\xd6RG", "J\xc3\x96RG"},
  };
  for (const Case& c : cases) EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

TEST(CsvTablesTest, AHeadingRowThenARowPerStudentOrItemEachEndedByCrLf) {
  StudentRow student{"AAL.KVX", "AL", "OPA", "04-02-1997", "10:20:30", -3, 5, 4, {4, 1}, {4, 2}, {0, 0}};
  StudentRow before{".KVX", "", "", "04-02-1997", "10:20:30", std::nullopt, 0, 0, {}, {}, {}};
  EXPECT_EQ(studentsCsv({student, before}),
            "login name,class section,date,time,last score,items reached,items finished,spelling right at first "
            "try,pronunciation right at first try,sentence right at first try,file\r\n"
            "AL,OPA,04-02-1997,10:20:30,-3,5,4,25%,50%,,AAL.KVX\r\n"
            ",,04-02-1997,10:20:30,,0,0,,,,.KVX\r\n");
  ItemRow item;
  item.slot = 35;
  item.singular = "POTATO";
  item.reached = 4;
  item.spelling = {4, 1};
  item.pronunciation = {4, 4};
  item.sentence = {3, 2};
  item.wrongSpellings = {{"S", 3}};
  item.wrongWords = {{"POTATOS", 1}, {"=1", 1}};
  EXPECT_EQ(itemsCsv({item}),
            "item,singular,students reached,spelling answered,spelling missed,pronunciation answered,pronunciation "
            "missed,sentence answered,sentence missed,wrong spellings,wrong sounds,wrong words typed\r\n"
            "35,POTATO,4,4,3,4,0,3,1,S x3,,\"POTATOS x1, =1 x1\"\r\n");
}

}  // namespace
}  // namespace manyfold
