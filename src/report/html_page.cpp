// The page's parts in the order a teacher reads them; the styles keep table rows and charts whole across
// printed pages and repeat the tables' headings on each.
#include "report/html_page.h"

#include <algorithm>

#include "report/report_text.h"
#include "report/svg_charts.h"

namespace manyfold {

namespace {

constexpr const char* kStyle = R"(
@page { size: A4; margin: 14mm 12mm; }
body { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; font-size: 10.5pt; color: #111;
       max-width: 60em; margin: 2em auto; padding: 0 1em; }
h1 { font-size: 17pt; margin: 0 0 .2em; }
h2 { font-size: 12.5pt; margin: 1.4em 0 .4em; break-after: avoid; page-break-after: avoid; }
p.summary { font-size: 11.5pt; font-weight: bold; }
p.note { color: #444; font-size: 9.5pt; margin: .2em 0 .6em; }
table { border-collapse: collapse; width: 100%; font-size: 9.5pt; }
thead { display: table-header-group; }
th, td { border-bottom: 1px solid #bbb; padding: .2em .4em; text-align: left; vertical-align: top; }
th { background: #e8e8e8; font-weight: bold; }
th.group { text-align: center; border-bottom: 1px solid #999; }
th.number, td.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.nowrap, span.tally { white-space: nowrap; }
span.long { white-space: normal; overflow-wrap: anywhere; }
tr, figure { break-inside: avoid; page-break-inside: avoid; }
figure { margin: .4em 0 1em; }
figure svg { width: 100%; height: auto; display: block; }
figcaption { color: #444; font-size: 9.5pt; }
svg text { font-size: 10px; fill: #111; }
.spelling { fill: #2462a8; }
.pronunciation { fill: #e0861b; }
.sentence { fill: #3b9a4a; }
.scores { fill: #5a5a8c; }
.axis { stroke: #111; stroke-width: 1; }
ul.skipped { color: #8a1c1c; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 9.5pt; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  h2.tables { break-before: page; page-break-before: always; }
}
)";

std::string cell(const std::string& content, const char* kind = nullptr) {
  return kind ? "<td class=\"" + std::string(kind) + "\">" + content + "</td>" : "<td>" + content + "</td>";
}

std::string numberCell(const std::string& content) { return cell(content, "number"); }

std::string missedText(const FirstTries& tries) {
  return std::to_string(tries.missed()) + " of " + std::to_string(tries.judged);
}

// Each answer of a list kept on one line, the list broken only between them; a long typed line may wrap.
std::string tallyList(const std::vector<Tally>& tallies) {
  constexpr std::size_t kLongAnswer = 24;
  std::string html;
  for (const Tally& tally : tallies) {
    const char* kind = tally.text.size() > kLongAnswer ? "tally long" : "tally";
    html += (html.empty() ? "" : ", ") + std::string("<span class=\"") + kind + "\">" + htmlText(tallyText(tally)) +
            "</span>";
  }
  return html;
}

std::string table(const std::string& headingRows, const std::string& bodyRows) {
  return "<table>\n<thead>\n" + headingRows + "</thead>\n<tbody>\n" + bodyRows + "</tbody>\n</table>\n";
}

std::string studentsTable(const std::vector<StudentRow>& students) {
  const std::string headings =
      "<tr><th rowspan=\"2\">Login name</th><th rowspan=\"2\">Class</th><th rowspan=\"2\">Date</th>"
      "<th rowspan=\"2\">Time</th><th class=\"number\" rowspan=\"2\">Score</th><th class=\"group\" colspan=\"2\">"
      "Items</th><th class=\"group\" colspan=\"3\">Right at the first try</th></tr>\n"
      "<tr><th class=\"number\">reached</th><th class=\"number\">finished</th><th class=\"number\">spelling</th>"
      "<th class=\"number\">sound</th><th class=\"number\">sentence</th></tr>\n";
  std::string rows;
  for (const StudentRow& student : students) {
    rows += "<tr>" + cell(htmlText(shownLogin(student))) + cell(htmlText(student.classSection)) +
            cell(htmlText(student.date), "nowrap") + cell(htmlText(student.time), "nowrap") +
            numberCell(student.lastScore ? std::to_string(*student.lastScore) : "-") +
            numberCell(std::to_string(student.itemsReached)) + numberCell(std::to_string(student.itemsFinished)) +
            numberCell(percentText(student.spelling)) + numberCell(percentText(student.pronunciation)) +
            numberCell(percentText(student.sentence)) + "</tr>\n";
  }
  return table(headings, rows);
}

std::string itemsTable(const std::vector<ItemRow>& items) {
  const std::string headings =
      "<tr><th class=\"number\" rowspan=\"2\">#</th><th rowspan=\"2\">Item</th>"
      "<th class=\"number\" rowspan=\"2\">Reached</th><th class=\"group\" colspan=\"3\">Missed at the first try"
      "</th><th class=\"group\" colspan=\"3\">Wrong answers, most often first</th></tr>\n"
      "<tr><th class=\"number\">spelling</th><th class=\"number\">sound</th><th class=\"number\">sentence"
      "</th><th>spelling picked</th><th>sound picked</th><th>words typed</th></tr>\n";
  std::string rows;
  for (const ItemRow& item : items) {
    rows += "<tr>" + numberCell(std::to_string(item.slot)) + cell(htmlText(item.singular)) +
            numberCell(std::to_string(item.reached)) + numberCell(missedText(item.spelling)) +
            numberCell(missedText(item.pronunciation)) + numberCell(missedText(item.sentence)) +
            cell(tallyList(item.wrongSpellings)) + cell(tallyList(item.wrongSounds)) +
            cell(tallyList(item.wrongWords)) + "</tr>\n";
  }
  return table(headings, rows);
}

std::string skippedList(const std::vector<SkippedFile>& skipped) {
  if (skipped.empty()) return "";
  std::string html = "<p>These files were not read:</p>\n<ul class=\"skipped\">\n";
  for (const SkippedFile& file : skipped) {
    html += "<li>" + htmlText(file.fileName) + ": " + htmlText(file.reason) + "</li>\n";
  }
  return html + "</ul>\n";
}

std::string figure(const std::string& chart, const std::string& caption, const std::string& nothing) {
  if (chart.empty()) return "<p class=\"note\">" + nothing + "</p>\n";
  return "<figure>\n" + chart + "<figcaption>" + caption + "</figcaption>\n</figure>\n";
}

}  // namespace

std::string htmlPage(const ClassReport& report) {
  const std::string folder = htmlText(report.folderName);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Class report: " +
      folder + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  html += "<h1>Class report</h1>\n<p class=\"note\">" + folder + ": " + std::to_string(report.students.size()) +
          (report.students.size() == 1 ? " score file" : " score files") + "</p>\n";
  html += "<p class=\"summary\">" + htmlText(summaryText(report.summary)) + "</p>\n" + skippedList(report.skipped);
  html += "<h2>The hardest items, by question</h2>\n" +
          figure(hardestItemsChart(report.items),
                 "Students who missed each question at the first try, for the " +
                     std::to_string(std::min(report.items.size(), kItemsInChart)) + " hardest items.",
                 "No student reached an item.");
  html += "<h2>The spread of the scores</h2>\n" + figure(scoreSpreadChart(report.spread),
                                                         "How many students ended with a score in each range.",
                                                         "No student signed in.");
  html += "<h2 class=\"tables\">Students</h2>\n" + studentsTable(report.students);
  html += "<h2>Items, hardest first</h2>\n" + itemsTable(report.items);
  return html + "</body>\n</html>\n";
}

}  // namespace manyfold
