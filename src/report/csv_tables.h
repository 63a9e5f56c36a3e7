#pragma once
// The report's tables as CSV for a spreadsheet (RFC 4180, UTF-8 with a byte-order mark, so that Excel and
// LibreOffice Calc both read the accents): a heading row, then a row per student, lesson or item, each
// ended by CR LF. Figures are plain numbers ("%" is in the heading), dates YYYY-MM-DD, times HH:MM:SS.
#include <array>
#include <iosfwd>
#include <string>
#include <string_view>

#include "report/class_report.h"

namespace manyfold {

// A field as CSV writes it: quoted, with its quotes doubled, when it holds a comma, a quote, a CR or an LF.
// Control bytes become "?", as on the terminal. A text that a spreadsheet would take for a formula (it
// starts with =, +, -, @, a tab or a CR) gets a "'" in front, so that a typed answer can never run as one.
std::string csvField(std::string_view text);

// One row per student, their latest lesson: login, section and its name, date, score, items reached,
// accuracy per type. A login used on two machines at once is a row per machine, named with its address.
void writeGradebookCsv(std::ostream& out, const ClassReport& report);
// One row per lesson, the earlier ones of a student before the latest, with its file.
void writeStudentsCsv(std::ostream& out, const ClassReport& report);
// One row per item reached, hardest first, with its right plural, classes, sentence and wrong answers.
void writeItemsCsv(std::ostream& out, const ClassReport& report);

struct CsvTable {
  std::string_view fileName;
  void (*write)(std::ostream&, const ClassReport&);
};
inline constexpr std::array<CsvTable, 3> kCsvTables{
    {{"gradebook.csv", writeGradebookCsv}, {"students.csv", writeStudentsCsv}, {"items.csv", writeItemsCsv}}};

}  // namespace manyfold
