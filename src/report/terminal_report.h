#pragma once
// The class report as terminal text: who needs help first, the class's accuracy by question type and by
// section, the students' table, the plural classes, the items' table and the summary line; or, for one
// student, their own page. Fitted to the terminal's width.
#include <cstddef>
#include <string>

#include "report/class_report.h"

namespace manyfold {

// The report as UTF-8 text, no line wider than `width` where the tables can be narrowed that far.
std::string terminalReport(const ClassReport& report, std::size_t width);

// Each of the report's students on a page of their own: their lessons, and every question of the latest
// missed at the first try, with what they answered and the right answer.
std::string terminalStudentPages(const ClassReport& report, std::size_t width);

}  // namespace manyfold
