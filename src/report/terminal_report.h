#pragma once
// The class report as terminal text: tomorrow's lesson first, then who needs help and who is behind, the
// files to check, the class's accuracy by question type and by section, the students' table, the plural
// classes, the items' table and the summary line; or, for one student, their own page. Fitted to the
// terminal's width, and written line by line, so that a class of any size is never held as text.
#include <cstddef>
#include <iosfwd>
#include <string>

#include "report/class_report.h"

namespace manyfold {

// The report as UTF-8 text, no line wider than `width` where the tables can be narrowed that far.
void writeTerminalReport(std::ostream& out, const ClassReport& report, std::size_t width);
std::string terminalReport(const ClassReport& report, std::size_t width);

// Each of the report's students on a page of their own: their lessons, and every question of the latest
// missed at the first try, with what they answered and the right answer.
std::string terminalStudentPages(const ClassReport& report, std::size_t width);

}  // namespace manyfold
