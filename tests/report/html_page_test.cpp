// The page: everything typed by students is escaped, nothing comes from elsewhere, it prints on A4, and
// both charts have a bar for every figure they show.
#include "report/html_page.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace manyfold {
namespace {

// The search resumes one character after each hit, so overlapping matches count too.
std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// Gives an item eight answers, 3 + 3 + 2, of which missedSpelling + 1 are missed. missedSpelling
// must stay within 0 to 3, or the count of right answers goes negative.
ItemRow item(int slot, std::string singular, int missedSpelling) {
  ItemRow row;
  row.slot = slot;
  row.singular = std::move(singular);
  row.reached = 3;
  row.spelling = {3, 3 - missedSpelling};
  row.pronunciation = {3, 2};
  row.sentence = {2, 2};
  return row;
}

// Puts markup or quotes into each kind of text the page shows: folder, login, section, typed words
// and a skipped file's name. It needs at least one item, because the wrong words are attached to
// the first.
ClassReport hostileReport(int items) {
  ClassReport report;
  report.folderName = "/srv/<class>\"";
  Student student;
  student.latest.loginName = "<script>";
  student.latest.classSection = "OP\"A";
  student.latest.lastScore = -3;
  student.latest.spelling = {4, 1};
  student.helpReasons = {"spelling 25% (1 of 4) right at the first try"};
  report.students = {student};
  // The spelling misses cycle 1, 2, 0, so with the one sound miss of each item, items 1, 2 and 3
  // have 2, 3 and 1 misses of 8.
  for (int slot = 1; slot <= items; ++slot) report.items.push_back(item(slot, "ITEM" + std::to_string(slot), slot % 3));
  report.items[0].wrongWords = {{"</td><img src=x onerror=alert(1)>", 2}, {"A&B", 1}};
  report.summary.students = 1;
  report.spread = accuracySpread({&report.students[0].latest});
  report.skipped = {{"<b>.KVX", "the file is empty"}};
  return report;
}

TEST(HtmlPageTest, EveryTextFromTheFilesIsEscaped) {
  const std::string page = htmlPage(hostileReport(2));
  // The page has a script element of its own, so a bare script tag cannot be searched for. The
  // login is looked for with a quote or a comma after it, as it would stand in an attribute or a
  // list.
  for (const char* raw : {"<script>\"", "<script>,", "<img", "<b>", "<class>", "OP\"A"}) {
    EXPECT_EQ(page.find(raw), std::string::npos) << raw;
  }
  // The folder's name in the printed pages' margins is a CSS string.
  EXPECT_NE(page.find("content: \"Class report: /srv/\\3c class\\3e \\22 \";"), std::string::npos);
  for (const char* escaped : {"&lt;script&gt;", "&lt;/td&gt;&lt;img src=x onerror=alert(1)&gt; x2", "A&amp;B x1",
                              "&lt;b&gt;.KVX: the file is empty", "/srv/&lt;class&gt;", "OP&quot;A"}) {
    EXPECT_NE(page.find(escaped), std::string::npos) << escaped;
  }
}

TEST(HtmlPageTest, ThePageStandsAloneAndPrintsOnA4) {
  const std::string page = htmlPage(hostileReport(2));
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("@page { size: A4;"), std::string::npos);
  EXPECT_NE(page.find("@media print"), std::string::npos);
  // The typed word with src=x still appears as escaped text, which is why src is looked for with a
  // quote after it. Links may start with #, since those stay inside the page.
  for (const char* outside : {"<link", "@import", "url(", "http:", "https:", "src=\"", "href=\"/", "href=\"h"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  // Only the sorting script, inside the page; or, for a page served under a strict policy, from its address.
  EXPECT_EQ(occurrences(page, "<script>\n"), 1u);
  // The script has to be in the page unchanged: escaping it like other text would break it.
  EXPECT_NE(page.find(std::string(reportPageScript())), std::string::npos);
  std::ostringstream served;
  // With a script address given, the inline script is left out altogether, and the & in the
  // address is escaped because it stands in an attribute.
  writeHtmlPage(served, hostileReport(2), {"report.js?key=1&x=2"});
  EXPECT_EQ(served.str().find("<script>\n"), std::string::npos);
  EXPECT_NE(served.str().find("<script src=\"report.js?key=1&amp;x=2\"></script>"), std::string::npos);
}

TEST(HtmlPageTest, EachChartDrawsItsBarsFromTheFigureItsOrderUsesAndPrintsItsOfN) {
  // One item, exactly ten and more than ten: the last shows that the hardest items stop at ten
  // bars, while the other two charts keep their number of bars.
  for (int items : {1, 10, 14}) {
    ClassReport report = hostileReport(items);
    // Only spelling gets figures, yet all three question types still draw a bar. 177 of 230 is
    // 76.956...%, kept as 76.96 for the bar and rounded to 77% in its label.
    report.summary.spelling = {230, 177};
    const std::string page = htmlPage(report);
    // The question types and the hardest items (a bar each, at most ten); the spread's ten bins.
    EXPECT_EQ(occurrences(page, "<rect class=\"bar right\""), 3u) << items;
    EXPECT_EQ(occurrences(page, "<rect class=\"bar missed\""), static_cast<std::size_t>(std::min(items, 10)));
    EXPECT_EQ(occurrences(page, "<rect class=\"bar students\""), 10u);
    EXPECT_NE(page.find("data-figure=\"76.96\""), std::string::npos);  // 177 of 230
    EXPECT_NE(page.find(">77% (177 of 230)</text>"), std::string::npos);
    // Item 1 misses one spelling and one sound, out of eight answers.
    EXPECT_NE(page.find(">25% (2 of 8)</text>"), std::string::npos) << "item 1: 2 of 8 missed";
    EXPECT_NE(page.find(">1 of 1</text>"), std::string::npos);
  }
}

// The class page holds the class alone; each student's page is made apart, alone or all in one document,
// each on a sheet of its own, and the class page links to it.
TEST(HtmlPageTest, EveryStudentHasAPageOfTheirOwnThatStartsANewSheet) {
  ClassReport report = hostileReport(2);
  report.students.push_back(report.students.front());
  report.students.back().latest.loginName = "ZOE";
  report.students.push_back(report.students.back());
  report.students.back().machine = "192.168.1.31";
  const std::string page = htmlPage(report, {"", "pages.html#"});
  EXPECT_EQ(occurrences(page, "<section class=\"student-page\""), 0u);
  EXPECT_NE(page.find("<a href=\"pages.html#OP_34A-ZOE\">ZOE</a>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"pages.html#OP_34A-ZOE-192_46168_461_4631\">ZOE (192.168.1.31)</a>"),
            std::string::npos);
  EXPECT_EQ(htmlPage(report).find("<a href"), std::string::npos) << "no links where no pages are";

  std::ostringstream all;
  writeStudentPages(all, report);
  EXPECT_EQ(occurrences(all.str(), "<section class=\"student-page\""), 3u);
  EXPECT_NE(all.str().find("section.student-page { break-before: page;"), std::string::npos);
  EXPECT_NE(all.str().find("id=\"OP_34A-ZOE\""), std::string::npos);
  for (const Student& student : report.students) {
    EXPECT_EQ(studentWithPageId(report, studentPageId(student)), &student);
    std::ostringstream one;
    writeStudentPage(one, report, student);
    EXPECT_EQ(occurrences(one.str(), "<section class=\"student-page\""), 1u);
    EXPECT_NE(one.str().find("id=\"" + studentPageId(student) + "\""), std::string::npos);
    EXPECT_NE(one.str().find("@page { size: A4;"), std::string::npos);
  }
  EXPECT_EQ(studentWithPageId(report, "OPA-NOBODY"), nullptr);
}

// A report with nothing in it must not draw empty axes or divide by zero answers; each chart gives
// way to a sentence.
TEST(HtmlPageTest, AnEmptyFolderGivesAPageWithoutCharts) {
  const std::string page = htmlPage(ClassReport{});
  EXPECT_EQ(page.find("<svg"), std::string::npos);
  EXPECT_NE(page.find("No student reached an item."), std::string::npos);
  EXPECT_NE(page.find("No student answered a question."), std::string::npos);
}

}  // namespace
}  // namespace manyfold
