// The CSV tables: RFC 4180 quoting, CR LF row ends, UTF-8 with its byte-order mark, numbers and ISO dates a
// spreadsheet takes as such, control bytes shown as "?", and typed text that cannot become a formula.
#include "report/csv_tables.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace manyfold {
namespace {

TEST(CsvFieldTest, QuotedOnlyWhereNeededWithQuotesDoubledAndNoFormulas) {
  struct Case {
    std::string text;
    std::string field;
  };
  // Typed text starting with =, +, -, @ or a tab gets an apostrophe in front, and quoting comes
  // after it, so the apostrophe of the HYPERLINK case stands inside the quotes. Line ends become
  // "?" and so need no quotes. The single byte \xd6 comes out as the two UTF-8 bytes \xc3\x96.
  const Case cases[] = {
      {"BRENAX.0", "BRENAX.0"},
      {"", ""},
      {"X, Y", "\"X, Y\""},
      {"SAY \"HI\"", "\"SAY \"\"HI\"\"\""},
      {"A\rB", "A?B"},
      {"A\nB", "A?B"},
      {"=1+1", "'=1+1"},
      {"+1", "'+1"},
      {"-3", "'-3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tX", "'\tX"},
      {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
      {"J\xd6RG", "J\xc3\x96RG"},
      {"BELL\x07 NUL\x01", "BELL? NUL?"},
  };
  for (const Case& c : cases) EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

TEST(CsvTablesTest, NumbersAsNumbersIsoDatesAndAByteOrderMarkEachRowEndedByCrLf) {
  ClassReport report;
  Student al;
  // Each pair is questions answered, then right at the first try: 1 of 4 is 25%, 2 of 4 is 50%,
  // and together 3 of 8 is 37.5, written as 38. No sentence was answered, so that field stays
  // empty instead of 0. The score -3 is a number and gets no apostrophe, unlike the typed "-3"
  // above.
  al.latest = {"AAL.KVX", "AL", "OPA", "1997-04-02", "10:20:30", -3, 5, 4, {4, 1}, {4, 2}, {0, 0}};
  al.earlier = {{"earlier/AAL.KVX", "AL", "OPA", "1997-04-01", "09:00:00", 2, 2, 2, {2, 2}, {2, 2}, {2, 2}}};
  al.helpReasons = {"spelling 25% (1 of 4) right at the first try", "struggling: 5 wrong tries at item 2 GRASS"};
  // The same login on two machines at once: a row of its own, named with its machine.
  Student onTwo = al;
  onTwo.latest.loginName = "BRENAX.0";
  onTwo.latest.classSection = "OPC";
  onTwo.earlier.clear();
  onTwo.helpReasons.clear();
  onTwo.machine = "192.168.1.31";
  report.students = {al, onTwo};
  // Only OPA is given a class name, so the OPC row shows an empty one.
  ASSERT_TRUE(nameSection(report.options.sectionNames, "OPA=7B"));
  std::ostringstream gradebook;
  writeGradebookCsv(gradebook, report);
  // One row a student, from the latest lesson: AL's earlier lesson does not appear.
  EXPECT_EQ(gradebook.str(),
            "\xEF\xBB\xBFlogin name,class section,class name,date,score,items reached,right at first try (%),spelling "
            "right at first try (%),sound right at first try (%),sentence right at first try (%)\r\n"
            "AL,OPA,7B,1997-04-02,-3,5,38,25,50,\r\n"
            "BRENAX.0 (192.168.1.31),OPC,,1997-04-02,-3,5,38,25,50,\r\n");
  report.students = {al};
  std::ostringstream students;
  writeStudentsCsv(students, report);
  // One row a lesson, oldest first and numbered from 1. The reasons for help stand only on the
  // latest row.
  EXPECT_EQ(students.str(),
            "\xEF\xBB\xBFlogin name,class section,class name,date,time,score,items reached,items finished,right at "
            "first try (%),spelling right at first try (%),sound right at first try (%),sentence right at first try "
            "(%),lesson,latest,needs help,file\r\n"
            "AL,OPA,7B,1997-04-01,09:00:00,2,2,2,100,100,100,100,1,no,,earlier/AAL.KVX\r\n"
            "AL,OPA,7B,1997-04-02,10:20:30,-3,5,4,38,25,50,,2,yes,spelling 25% (1 of 4) right at the first try; "
            "struggling: 5 wrong tries at item 2 GRASS,AAL.KVX\r\n");
  ItemRow item;
  item.slot = 35;
  item.singular = "POTATO";
  item.plural = "POTATOES";
  item.spellingCode = 1;
  item.soundCode = 2;
  item.sentenceText = "I LIKE ------, SAID J\xd6RG.";
  item.reached = 4;
  // 4 answered and 1 right leaves 3 missed, 75%; the sentence's 3 and 2 leave 1 missed, 33%.
  item.spelling = {4, 1};
  item.pronunciation = {4, 4};
  item.sentence = {3, 2};
  item.wrongSpellings = {{"S", 3}};
  // The words are joined into one field, where =1 follows POTATOS and does not start the field, so
  // it gets no apostrophe; its control byte still becomes "?". The comma between them is what
  // brings the quotes.
  item.wrongWords = {{"POTATOS", 1}, {"=1\x07", 1}};
  item.moreWrongWords = 2;
  report.items = {item};
  std::ostringstream items;
  writeItemsCsv(items, report);
  EXPECT_EQ(items.str(),
            "\xEF\xBB\xBFitem,singular,plural,spelling class,sound class,sentence,students reached,spelling answered,"
            "spelling missed,spelling missed (%),sound answered,sound missed,sound missed (%),sentence answered,"
            "sentence missed,sentence missed (%),wrong spellings,wrong sounds,wrong words typed,other wrong words\r\n"
            "35,POTATO,POTATOES,ES,Z,\"I LIKE ------, SAID J\xc3\x96RG.\",4,4,3,75,4,0,0,3,1,33,S x3,,\"POTATOS x1, "
            "=1? x1\",2\r\n");
}

}  // namespace
}  // namespace manyfold
