// The terminal's tables. A tab in a typed answer would break a table's columns, so it is shown as a space.
#include "report/terminal_report.h"

#include <algorithm>

#include "report/report_text.h"
#include "report/text_table.h"

namespace manyfold {

namespace {

std::string wrappedText(const std::string& text, std::size_t width) {
  std::string wrapped;
  for (const std::string& line : wrappedLines(text, width)) wrapped += line + "\n";
  return wrapped;
}

// The report's bytes as UTF-8, line by line, so that the line ends stay what they are.
std::string utf8Lines(const std::string& text) {
  std::string converted;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    converted += utf8Text(std::string_view(text).substr(start, end - start)) + "\n";
  }
  return converted + utf8Text(std::string_view(text).substr(start));
}

std::string cellText(std::string text) {
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}

std::string triesText(const FirstTries& tries) {
  return std::to_string(tries.missed()) + "/" + std::to_string(tries.judged);
}

std::string studentsTable(const std::vector<StudentRow>& students, std::size_t width) {
  const std::vector<TableColumn> columns = {
      {"Login", Align::Left, 8}, {"Class", Align::Left, 5}, {"Date", Align::Left},  {"Time", Align::Left},
      {"Score", Align::Right},   {"Reached", Align::Right}, {"Done", Align::Right}, {"Spell", Align::Right},
      {"Sound", Align::Right},   {"Sent.", Align::Right}};
  std::vector<std::vector<std::string>> rows;
  rows.reserve(students.size());
  for (const StudentRow& student : students) {
    rows.push_back({cellText(shownLogin(student)), cellText(student.classSection), student.date, student.time,
                    student.lastScore ? std::to_string(*student.lastScore) : "-", std::to_string(student.itemsReached),
                    std::to_string(student.itemsFinished), percentText(student.spelling),
                    percentText(student.pronunciation), percentText(student.sentence)});
  }
  return textTable(columns, rows, width);
}

std::string itemsTable(const std::vector<ItemRow>& items, std::size_t width) {
  const std::vector<TableColumn> columns = {{"#", Align::Right},
                                            {"Item", Align::Left},
                                            {"Reached", Align::Right},
                                            {"Spell", Align::Right},
                                            {"Sound", Align::Right},
                                            {"Sent.", Align::Right},
                                            {"Wrong spellings", Align::Left, 9, Overflow::Wrap},
                                            {"Wrong sounds", Align::Left, 9, Overflow::Wrap},
                                            {"Wrong words typed", Align::Left, 9, Overflow::Wrap}};
  std::vector<std::vector<std::string>> rows;
  rows.reserve(items.size());
  for (const ItemRow& item : items) {
    rows.push_back({std::to_string(item.slot), item.singular, std::to_string(item.reached), triesText(item.spelling),
                    triesText(item.pronunciation), triesText(item.sentence), talliesText(item.wrongSpellings),
                    talliesText(item.wrongSounds), cellText(talliesText(item.wrongWords))});
  }
  return textTable(columns, rows, width);
}

}  // namespace

std::string terminalReport(const ClassReport& report, std::size_t width) {
  std::string text = wrappedText(
      "Class report for " + report.folderName + ": " + std::to_string(report.students.size()) + " score files read" +
          (report.skipped.empty()
               ? ""
               : ", " + std::to_string(report.skipped.size()) + " skipped (named before the report)"),
      width);
  text += "\nStudents\n";
  text += wrappedText(
      "Reached, Done: items started and finished. Spell, Sound, Sent.: questions right at the first try.", width);
  text += studentsTable(report.students, width);
  text += "\nItems, hardest first\n";
  text += wrappedText(
      "Spell, Sound, Sent.: students who missed the question at the first try, of those who answered it.", width);
  text += itemsTable(report.items, width);
  text += "\n" + wrappedText(summaryText(report.summary), width);
  return utf8Lines(text);
}

}  // namespace manyfold
