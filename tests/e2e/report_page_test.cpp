// The class report's page in a real browser: a dozen made-up lessons are played and saved, the real
// manyfold-report writes the page, and headless Chromium lays it out. A measuring script added to a copy of
// the page reports every bar's drawn size, which must match its figure, and clicks the students' headings;
// the page printed to PDF gives each student a sheet of their own, and every sheet its title.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness/made_up_class.h"
#include "harness/temporary_folder.h"
#include "report/class_folder.h"
#include "report/class_report.h"
#include "support/command_output.h"

namespace manyfold {
namespace {

namespace fs = std::filesystem;

// Every bar's figure and drawn size, chart by chart; then the students' table after clicks on its headings.
constexpr const char* kMeasuringScript = R"(<script>
const lines = [];
document.querySelectorAll('figure svg').forEach(function (svg, chart) {
  for (const bar of svg.querySelectorAll('rect.bar')) {
    const box = bar.getBoundingClientRect();
    lines.push(['bar', chart, bar.getAttribute('class'), bar.dataset.figure, box.width.toFixed(2),
                box.height.toFixed(2)].join('|'));
  }
});
const table = document.querySelector('table.students');
const headings = table.tHead.rows[0].cells;
function column(index) {
  return Array.from(table.tBodies[0].rows, function (row) {
    const cell = row.cells[index];
    return cell.textContent;
  }).join(',');
}
headings[4].querySelector('button').click();
lines.push('sorted|score up|' + column(4));
headings[4].querySelector('button').click();
lines.push('sorted|score down|' + column(4));
headings[0].querySelector('button').click();
lines.push('sorted|name|' + column(0));
const out = document.createElement('pre');
out.id = 'measured';
out.textContent = lines.join('\n');
document.body.appendChild(out);
</script>
)";

using testing::contentsOf;
using testing::outputOf;

// Tries the two names in order and returns the first path the shell finds. An empty string means
// neither is installed, and SetUp then skips the test.
std::string chromium() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    const std::string path = outputOf(std::string("command -v ") + name + " 2>/dev/null");
    // The shell's answer ends in a newline, which would break the quoted command line that
    // browserRun builds from this path.
    if (!path.empty()) return path.substr(0, path.find('\n'));
  }
  return "";
}

// Splits at each bar character. An empty field in the middle is kept, but getline gives none after
// a final separator: "sorted|name|" yields two fields, not three, so callers check the size before
// they read the last one.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream parts(line);
  for (std::string field; std::getline(parts, field, '|');) fields.push_back(field);
  return fields;
}

// Splits a column's joined cells at the commas. Empty text gives an empty list, and a cell that
// itself held a comma would count as two.
std::vector<std::string> listOf(const std::string& text) {
  std::vector<std::string> items;
  std::istringstream parts(text);
  for (std::string item; std::getline(parts, item, ',');) items.push_back(item);
  return items;
}

// Two decimals even for whole counts, so 3 becomes "3.00". The result is compared as text with the
// bars' data-figure attribute, so the format has to match the page's exactly.
std::string figureText(double figure) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", figure);
  return text;
}

// The share right or missed among the judged first tries: 3 right of 4 judged gives 75. The max
// keeps a question type that nobody was judged on from dividing by zero.
double percent(const FirstTries& tries, bool missed) {
  return 100.0 * (missed ? tries.missed() : tries.right) / std::max(tries.judged, 1);
}

// The page's figures, chart by chart in the page's order: the question types, the accuracy spread, the
// hardest items, the plural classes.
std::vector<std::vector<std::string>> expectedFigures(const ClassReport& report) {
  // All four lists exist even when a chart has no bars, so that the result lines up with the four
  // lists of drawn figures it is compared with.
  std::vector<std::vector<std::string>> charts(4);
  for (const FirstTries* tries : {&report.summary.spelling, &report.summary.pronunciation, &report.summary.sentence}) {
    charts[0].push_back(figureText(percent(*tries, false)));
  }
  for (const AccuracyBin& bin : report.spread) charts[1].push_back(figureText(bin.students));
  // The chart shows at most ten items, taken in the report's own order; a report with seven items
  // expects seven bars.
  for (std::size_t index = 0; index < std::min<std::size_t>(report.items.size(), 10); ++index) {
    charts[2].push_back(figureText(percent(report.items[index].overall(), true)));
  }
  for (const RuleGroup& group : report.rules) {
    // A group without items has no bar on the page, so it must not leave a 0.00 here either.
    if (group.items > 0) charts[3].push_back(figureText(percent(group.tries, false)));
  }
  return charts;
}

// Runs the browser once and returns its standard output. The caller passes its own quoted
// arguments in what, and a profile folder not used by another run, since Chromium ties a profile
// to one running instance. The time limit keeps a hanging browser from blocking the test; its
// error output is dropped, so a failure shows only as missing output or a missing file.
std::string browserRun(const std::string& browser, const fs::path& profile, const std::string& what) {
  const std::string sandbox = ::geteuid() == 0 ? " --no-sandbox" : "";  // Chromium refuses to start as root without
  return outputOf("timeout 60 '" + browser + "' --headless" + sandbox +
                  " --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                  " --disable-component-update --disable-sync --window-size=1000,1400 --user-data-dir='" +
                  profile.string() + "' " + what + " 2>/dev/null");
}

// With MANYFOLD_SHOTS=folder, the class folder, the page, its PDF and a screenshot of its top are kept there
// to look at.
void keepForALook(const fs::path& file) {
  const char* shots = std::getenv("MANYFOLD_SHOTS");
  if (!shots || !*shots) return;
  // Copying is a convenience: with an error code instead of exceptions, a folder that can't be
  // written doesn't fail the test.
  std::error_code ignored;
  fs::create_directories(shots, ignored);
  fs::copy(file, fs::path(shots) / ("report-" + file.filename().string()),
           fs::copy_options::overwrite_existing | fs::copy_options::recursive, ignored);
}

// Gives each test a freshly written class folder, the page the report program made from it, and
// the same report read in this process as the figures to expect. A skip or a failed assertion in
// SetUp keeps the test's body from running, so the bodies can rely on all three.
class ReportPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser = chromium();
    if (browser.empty()) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
    fs::create_directory(classFolder);
    for (const auto& [name, bytes] : script::scoreFilesOf(script::madeUpClass(12, 2026))) {
      // The stream is a temporary, closed at the end of the statement, so the file is complete
      // before the report program reads it. Binary mode keeps the bytes as they are.
      std::ofstream(classFolder / name, std::ios::binary) << bytes;
    }
    // outputOf returns text only, so the shell appends the exit status to it; the program's error
    // output is merged in to explain a failure.
    const std::string reportRun = outputOf(std::string(MANYFOLD_REPORT_PROGRAM) + " --html '" + page.string() + "' '" +
                                           classFolder.string() + "' 2>&1; echo status $?");
    ASSERT_NE(reportRun.find("status 0"), std::string::npos) << reportRun;
    ReadResult<ClassReport> read = readClassReport(classFolder, classFolder.string());
    ASSERT_TRUE(read.value) << read.problem;
    report = std::move(*read.value);
    // The same number as was asked of madeUpClass above; the tests count table rows and printed
    // sheets against it.
    ASSERT_EQ(report.students.size(), 12u);
  }

  std::string browser;
  // Must stay above the two paths: members are initialised in the order they are declared, and
  // both paths are built from this folder.
  testing::TemporaryFolder scratch{"manyfold-page"};
  const fs::path classFolder = scratch.path() / "class";
  const fs::path page = scratch.path() / "class.html";
  ClassReport report;
};

TEST_F(ReportPageTest, EveryBarIsAsLongAsItsFigureAndAClickOnAHeadingSortsTheStudents) {
  std::string withScript = contentsOf(page);
  // Placed before the last closing body tag, the script runs when the charts and the table above
  // it are already parsed. The page itself stays unchanged for the screenshot and for printing.
  withScript.insert(withScript.rfind("</body>"), kMeasuringScript);
  const fs::path measuring = scratch.path() / "measuring.html";
  std::ofstream(measuring) << withScript;
  const std::string dom =
      browserRun(browser, scratch.path() / "browser", "--dump-dom 'file://" + measuring.string() + "'");
  if (std::getenv("MANYFOLD_SHOTS")) {
    const fs::path shot = scratch.path() / "top.png";
    browserRun(browser, scratch.path() / "camera",
               "--screenshot='" + shot.string() + "' 'file://" + page.string() + "'");
    keepForALook(shot);
    keepForALook(page);
    keepForALook(classFolder);
  }
  // The dump also contains the script's own source, but that never spells out this tag, so the
  // search finds only the element the script added.
  const std::size_t start = dom.find("<pre id=\"measured\">");
  ASSERT_NE(start, std::string::npos) << dom.substr(0, 2000);
  // 19 is the length of the opening tag searched for above; the text between it and the closing
  // tag holds one result per line.
  std::istringstream lines(dom.substr(start + 19, dom.find("</pre>", start) - start - 19));

  std::vector<std::vector<std::string>> drawn(4);
  std::vector<double> pixelsPerUnit(4, 0);
  std::map<std::string, std::vector<std::string>> sorted;
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> fields = fieldsOf(line);
    if (fields.at(0) == "sorted") {
      // A line such as "sorted|score up|120,340" is stored under "score up" as two cells. An empty
      // column has no third field and becomes an empty list.
      sorted[fields.at(1)] = listOf(fields.size() > 2 ? fields[2] : "");
      continue;
    }
    ASSERT_EQ(fields.size(), 6u) << line;
    const auto chart = static_cast<std::size_t>(std::stoi(fields[1]));
    // Checked before the number is used as an index; a fifth chart on the page fails here.
    ASSERT_LT(chart, drawn.size()) << line;
    drawn[chart].push_back(fields[3]);
    // The spread's bars grow upwards, the others to the right; an empty bar takes no room.
    const bool upwards = fields[2] == "bar students";
    const double figure = std::stod(fields[3]);
    const double length = std::stod(upwards ? fields[5] : fields[4]);
    // The side across the growing direction is the bar's thickness, which even a bar for zero must
    // have.
    EXPECT_GT(std::stod(upwards ? fields[4] : fields[5]), 1.0) << line;
    EXPECT_EQ(length > 0.5, figure > 0) << line;
    // A zero bar can't set the scale, as the division below would have no meaning.
    if (figure == 0) continue;
    // The first bar above zero sets its chart's scale, and the others are held to it: if 50.00 is
    // drawn 200 pixels long, the scale is 4, and 75.00 must be 300 pixels, give or take 0.6 for
    // rounding.
    if (pixelsPerUnit[chart] == 0) pixelsPerUnit[chart] = length / figure;
    EXPECT_NEAR(length, figure * pixelsPerUnit[chart], 0.6) << line;
  }
  // Compares the number and order of the bars as well as their figures.
  EXPECT_EQ(drawn, expectedFigures(report));

  std::vector<std::string> scores;
  for (const Student& student : report.students) scores.push_back(std::to_string(*student.latest.lastScore));
  // As text "1000" would come before "200", so the cells are compared as numbers.
  auto byNumber = [](const std::string& a, const std::string& b) { return std::stoll(a) < std::stoll(b); };
  std::vector<std::string> up = sorted["score up"];
  EXPECT_TRUE(std::is_sorted(up.begin(), up.end(), byNumber)) << ::testing::PrintToString(up);
  // An empty or shortened column could also be in order; this makes sure that sorting kept every
  // student's score.
  EXPECT_TRUE(std::is_permutation(up.begin(), up.end(), scores.begin(), scores.end()));
  std::vector<std::string> down = sorted["score down"];
  // Read from the back, a falling column must rise; equal scores may stand in either order.
  EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend(), byNumber)) << ::testing::PrintToString(down);
  std::vector<std::string> names = sorted["name"];
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << ::testing::PrintToString(names);
  EXPECT_EQ(names.size(), 12u);
}

// The PDF's pages as text, one entry per page.
std::vector<std::string> pdfPages(const fs::path& pdf) {
  const std::string info = outputOf("pdfinfo '" + pdf.string() + "' 2>/dev/null");
  const std::size_t at = info.find("Pages:");
  if (at == std::string::npos) return {};
  // Skips the six characters of "Pages:"; stoi passes over the blanks before the number.
  const int count = std::stoi(info.substr(at + 6));
  std::vector<std::string> pages;
  for (int number = 1; number <= count; ++number) {
    // Giving the same number as first and last page extracts one page at a time, which keeps each
    // sheet's text apart.
    pages.push_back(outputOf("pdftotext -layout -f " + std::to_string(number) + " -l " + std::to_string(number) + " '" +
                             pdf.string() + "' - 2>/dev/null"));
  }
  return pages;
}

// The class page prints as the class alone; the students' pages beside it give each student a sheet of
// their own, in the students' order. Every sheet of both has the title, the folder and the date.
TEST_F(ReportPageTest, PrintedOnA4EveryStudentHasASheetOfTheirOwnAndEverySheetItsTitleFolderAndDate) {
  if (outputOf("command -v pdftotext").empty()) GTEST_SKIP() << "poppler-utils is not installed (setup.sh does)";
  auto printed = [&](const fs::path& html, const std::string& name) {
    const fs::path pdf = scratch.path() / name;
    browserRun(browser, scratch.path() / ("printer-" + name),
               "--no-pdf-header-footer --print-to-pdf='" + pdf.string() + "' 'file://" + html.string() + "'");
    EXPECT_NE(outputOf("pdfinfo '" + pdf.string() + "'").find("(A4)"), std::string::npos) << name;
    keepForALook(pdf);
    return pdfPages(pdf);
  };
  const std::vector<std::string> classPages = printed(page, "class.pdf");
  // SetUp names only class.html to the program; the students' page is expected beside it, with
  // "-students" added to the name.
  const std::vector<std::string> studentPages = printed(scratch.path() / "class-students.html", "students.pdf");
  ASSERT_FALSE(classPages.empty());
  ASSERT_EQ(studentPages.size(), report.students.size());
  for (const auto* pages : {&classPages, &studentPages}) {
    for (std::size_t number = 0; number < pages->size(); ++number) {
      const std::string& text = (*pages)[number];
      EXPECT_NE(text.find("Class report: " + classFolder.string()), std::string::npos) << "page " << number + 1;
      EXPECT_NE(text.find("made 20"), std::string::npos) << "page " << number + 1;
      int headings = 0;
      // Looks for every student on every sheet, not just the one due there, so a sheet shared by
      // two students or a heading on the class page is noticed too.
      for (std::size_t index = 0; index < report.students.size(); ++index) {
        const StudentRow& student = report.students[index].latest;
        if (text.find(student.loginName + ", class " + student.classSection) == std::string::npos) continue;
        ++headings;
        // The student's place in the report must be the sheet's place in the PDF, which fixes the
        // order.
        EXPECT_EQ(index, number);
      }
      EXPECT_EQ(headings, pages == &studentPages ? 1 : 0) << "page " << number + 1 << ":\n" << text;
    }
  }
}

}  // namespace
}  // namespace manyfold
