#pragma once
// The class report as terminal text: the students' table, the items' table and the summary line, fitted
// to the terminal's width.
#include <cstddef>
#include <string>

#include "report/class_report.h"

namespace manyfold {

// The report as UTF-8 text, no line wider than `width` where the tables can be narrowed that far.
std::string terminalReport(const ClassReport& report, std::size_t width);

}  // namespace manyfold
