// The texts every output of the report shares: 8-bit text made UTF-8 and safe to show, HTML escaping, the
// tallies, the bins and the summary line.
#include "report/report_text.h"

#include <gtest/gtest.h>

#include <string>

namespace manyfold {
namespace {

using namespace std::string_literals;

TEST(Utf8TextTest, LatinOneBecomesUtf8AndControlCharactersBecomeQuestionMarks) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // Bytes from 0xa0 up become two bytes of UTF-8: 0xd6 gives c3 96 and 0xa0 gives c2 a0. Tab
  // passes unchanged, while ESC, CR, LF, NUL, DEL and 0x9b each become one "?". The literal with
  // 0x9b is split because a hex escape takes every hex digit after it and would swallow the 1; the
  // s suffix keeps the NUL and what follows it.
  const Case cases[] = {
      {"BRENAX.0", "BRENAX.0"},
      {"A\tB", "A\tB"},
      {"J\xd6RG \xe9t\xe9", "J\xc3\x96RG \xc3\xa9t\xc3\xa9"},
      {"\xa0\xff", "\xc2\xa0\xc3\xbf"},
      {"\x1b[31mRED\x9b"
       "1m",
       "?[31mRED?1m"},
      {"A\rB\nC\0D"s, "A?B?C?D"},
      {"\x7f", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8Text(c.bytes), c.text) << c.bytes;
}

TEST(Utf8FromLatin1Test, EveryByteIsItsLatinOneCharacter) {
  // Control characters stay in here, unlike in utf8Text: CR and LF pass as they are.
  EXPECT_EQ(utf8FromLatin1("A\r\n\x85\xe9"), "A\r\n\xc2\x85\xc3\xa9");
}

TEST(HtmlTextTest, MarkupCharactersAreWrittenAsReferences) {
  // The ampersand that opens a reference must not be escaped a second time; only the one in the
  // input becomes a reference itself.
  EXPECT_EQ(htmlText("<script>alert('x') & \"y\"</script>"),
            "&lt;script&gt;alert(&#39;x&#39;) &amp; &quot;y&quot;&lt;/script&gt;");
  EXPECT_EQ(htmlText("CAF\xc9"), "CAF\xc3\x89");
}

TEST(TalliesTextTest, EachAnswerWithItsCountAndAnEmptyLineShownAsSuch) {
  EXPECT_EQ(talliesText({}), "");
  EXPECT_EQ(talliesText({{"S", 4}, {"IES", 1}}), "S x4, IES x1");
  EXPECT_EQ(talliesText({{"", 2}, {"A B", 1}}), "(empty line) x2, A B x1");
}

TEST(BinTextTest, ARangeOfPercentages) {
  // The third member, the bin's count, does not show in the text.
  EXPECT_EQ(binText({0, 9, 1}), "0-9%");
  EXPECT_EQ(binText({90, 100, 3}), "90-100%");
}

TEST(SummaryTextTest, StudentsFilesFoldedFinishedItemsAndTheHardest) {
  ItemRow potato;
  potato.slot = 35;
  potato.singular = "POTATO";
  ItemRow shelf = potato;
  shelf.slot = 73;
  shelf.singular = "SHELF";
  auto summary = [](int students, int files, int copies, int earlier, int stops, int finished,
                    std::vector<ItemRow> hardest) {
    ClassSummary summary;
    summary.students = students;
    summary.filesRead = files;
    summary.copies = copies;
    summary.earlierLessons = earlier;
    summary.beforeSignIn = stops;
    summary.itemsFinished = finished;
    summary.hardest = std::move(hardest);
    return summary;
  };
  struct Case {
    ClassSummary summary;
    std::string text;
  };
  // Counts of zero between the files and the items are left out, and the colon goes with them when
  // none remains. Only 1 takes the singular, so 0 reads "0 students". In the last case 33 files
  // less 1 copy, 2 earlier lessons and 1 stop leave the 29 students.
  const Case cases[] = {
      {summary(12, 12, 0, 0, 0, 640, {potato, shelf}),
       "12 students, 12 files; 640 items finished in all; hardest: 35 POTATO, 73 SHELF"},
      {summary(1, 1, 0, 0, 0, 1, {}),
       "1 student, 1 file; 1 item finished in all; hardest: none missed at the first try"},
      {summary(0, 1, 0, 0, 1, 0, {}),
       "0 students, 1 file: 1 stop before sign-in; 0 items finished in all; hardest: none missed at the first try"},
      {summary(29, 33, 1, 2, 1, 9, {shelf}),
       "29 students, 33 files: 1 copy, 2 earlier lessons, 1 stop before sign-in; 9 items finished in all; hardest: "
       "73 SHELF"},
  };
  for (const Case& c : cases) EXPECT_EQ(summaryText(c.summary), c.text);
}

}  // namespace
}  // namespace manyfold
