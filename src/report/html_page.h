#pragma once
// The class report as one page of HTML: who needs help first, the class's accuracy, the sections, the
// charts, the students' table (sorted by a click on a heading), the plural classes, the items, then one
// printable page per student. Its styles are inside it, nothing is fetched from elsewhere, it is laid out
// to print on A4 with the title, the folder and the date on every page, and it reads fully without script.
#include <iosfwd>
#include <string>
#include <string_view>

#include "report/class_report.h"

namespace manyfold {

struct HtmlOptions {
  // Empty: the sorting script is inside the page. Otherwise the address it is loaded from (for a page
  // served under a Content-Security-Policy that allows scripts of its own origin only).
  std::string scriptUrl;
};

// The small script that sorts the students' table when a heading is clicked, as served at `scriptUrl`.
std::string_view reportPageScript();

// Writes the whole page. Every text from the files (names, typed answers) is escaped.
void writeHtmlPage(std::ostream& out, const ClassReport& report, const HtmlOptions& options = {});

// The whole page, with the script inside it.
std::string htmlPage(const ClassReport& report);

}  // namespace manyfold
