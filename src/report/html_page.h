#pragma once
// The class report as HTML. The class page is one light page of the class as a whole: tomorrow's lesson,
// who needs help and who is behind, the class's accuracy, the sections, the charts, the students' table
// (sorted by a click on a heading), the plural classes and the items. Each student's printable page is made
// apart from it: one student's alone (what the class server serves when a teacher opens it), or every
// student's in one document beside the class page (what manyfold-report --html writes), each on a sheet of
// its own. Every page has its styles inside, fetches nothing from elsewhere, prints on A4 with the title,
// the folder and the date on every sheet, and reads fully without script.
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "report/class_report.h"

namespace manyfold {

struct HtmlOptions {
  HtmlOptions() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): {scriptUrl} and {scriptUrl, studentPageUrl} read as the options
  HtmlOptions(std::string script, std::string studentPage = "")
      : scriptUrl(std::move(script)), studentPageUrl(std::move(studentPage)) {}
  // Empty: the sorting script is inside the page. Otherwise the address it is loaded from (for a page
  // served under a Content-Security-Policy that allows scripts of its own origin only).
  std::string scriptUrl;
  // Where a student's own page is: this address followed by the student's page id ("7b-students.html#",
  // "student?id="). Empty: the students' names are not links.
  std::string studentPageUrl;
};

// The small script that sorts the students' table when a heading is clicked, as served at `scriptUrl`.
std::string_view reportPageScript();

// Writes the class page. Every text from the files (names, typed answers) is escaped.
void writeHtmlPage(std::ostream& out, const ClassReport& report, const HtmlOptions& options = {});

// The class page as a string, with the script inside it.
std::string htmlPage(const ClassReport& report, const HtmlOptions& options = {});

// A student's page id: letters and digits of the section, the login and the machine, every other byte as
// "_" and its code ("OPC-BRENAX_460"); unique within a report.
std::string studentPageId(const Student& student);

// The student whose page id it is, or none.
const Student* studentWithPageId(const ClassReport& report, std::string_view id);

// One student's printable page as a document of its own.
void writeStudentPage(std::ostream& out, const ClassReport& report, const Student& student);

// Every student's printable page in one document, each on a sheet of its own and found at "#" and its id.
void writeStudentPages(std::ostream& out, const ClassReport& report);

// Tomorrow's lesson as an HTML fragment (a <section>) for a page of another's, such as the teacher's page.
std::string tomorrowsLessonHtml(const ClassReport& report);

}  // namespace manyfold
