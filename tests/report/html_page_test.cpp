// The page: everything typed by students is escaped, nothing comes from elsewhere, it prints on A4, and
// both charts have a bar for every figure they show.
#include "report/html_page.h"

#include <gtest/gtest.h>

#include <string>

namespace manyfold {
namespace {

std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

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

ClassReport hostileReport(int items) {
  ClassReport report;
  report.folderName = "/srv/<class>";
  StudentRow student;
  student.loginName = "<script>";
  student.classSection = "OP\"A";
  student.lastScore = -3;
  report.students = {student};
  for (int slot = 1; slot <= items; ++slot) report.items.push_back(item(slot, "ITEM" + std::to_string(slot), slot % 3));
  report.items[0].wrongWords = {{"</td><img src=x onerror=alert(1)>", 2}, {"A&B", 1}};
  report.summary = classSummary(report.students, report.items);
  report.spread = scoreSpread(report.students);
  report.skipped = {{"<b>.KVX", "the file is empty"}};
  return report;
}

TEST(HtmlPageTest, EveryTextFromTheFilesIsEscaped) {
  const std::string page = htmlPage(hostileReport(2));
  for (const char* raw : {"<script", "<img", "<b>", "<class>", "OP\"A"}) {
    EXPECT_EQ(page.find(raw), std::string::npos) << raw;
  }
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
  for (const char* outside : {"<script", "<link", "@import", "url(", "http:", "https:", "href=\"", "src=\""}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
}

TEST(HtmlPageTest, TheChartsHaveABarForEveryQuestionOfTheTenHardestAndForEveryBin) {
  for (int items : {1, 10, 14}) {
    ClassReport report = hostileReport(items);
    for (long long score : {-3LL, 0LL, 12LL, 40LL}) {
      report.students.push_back(report.students.front());
      report.students.back().lastScore = score;
    }
    report.spread = scoreSpread(report.students);
    const std::string page = htmlPage(report);
    const std::size_t shown = std::min(items, 10);
    for (const char* question : {"spelling", "pronunciation", "sentence"}) {
      EXPECT_EQ(occurrences(page, std::string("<rect class=\"bar ") + question + "\""), shown) << items;
    }
    EXPECT_EQ(occurrences(page, "<rect class=\"bar scores\""), report.spread.size()) << items;
    EXPECT_NE(page.find("data-count=\"1\" x="), std::string::npos);
  }
}

TEST(HtmlPageTest, AnEmptyFolderGivesAPageWithoutCharts) {
  const std::string page = htmlPage(ClassReport{"/srv/empty", {}, {}, {}, {}, {}});
  EXPECT_EQ(page.find("<svg"), std::string::npos);
  EXPECT_NE(page.find("No student reached an item."), std::string::npos);
  EXPECT_NE(page.find("No student signed in."), std::string::npos);
}

}  // namespace
}  // namespace manyfold
