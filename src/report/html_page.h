#pragma once
// The class report as one page of HTML: the summary, the two charts and both tables, with its styles inside
// it, no script and nothing fetched from elsewhere, laid out to print on A4.
#include <string>

#include "report/class_report.h"

namespace manyfold {

// The whole page. Every text from the files (names, typed answers) is escaped.
std::string htmlPage(const ClassReport& report);

}  // namespace manyfold
