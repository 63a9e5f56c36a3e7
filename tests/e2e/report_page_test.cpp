// The class report's page in a real browser: a dozen made-up lessons are played and saved, the real
// manyfold-report writes the page, and headless Chromium lays it out. A measuring script added to a copy of
// the page (the page itself has none) reports every bar's drawn size, which must match what the bar counts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness/made_up_class.h"
#include "harness/temporary_folder.h"
#include "report/class_folder.h"
#include "report/class_report.h"

namespace manyfold {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMeasuringScript = R"(<script>
const lines = [];
for (const bar of document.querySelectorAll('rect.bar')) {
  const box = bar.getBoundingClientRect();
  lines.push([bar.getAttribute('class'), bar.dataset.count, box.width.toFixed(2), box.height.toFixed(2)].join('|'));
}
const out = document.createElement('pre');
out.id = 'measured';
out.textContent = 'charts|' + document.querySelectorAll('figure svg').length + '\n' + lines.join('\n');
document.body.appendChild(out);
</script>
)";

std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What a command printed on its standard output.
std::string outputOf(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, count);
    ::pclose(pipe);
  }
  return output;
}

std::string chromium() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    const std::string path = outputOf(std::string("command -v ") + name + " 2>/dev/null");
    if (!path.empty()) return path.substr(0, path.find('\n'));
  }
  return "";
}

struct Bar {
  std::string kind;  // "spelling", "pronunciation", "sentence" or "scores"
  int count;
  double width;
  double height;
};

std::vector<Bar> barsOf(const std::string& measured) {
  std::vector<Bar> bars;
  std::istringstream lines(measured);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string classes, count, width, height;
    std::getline(fields, classes, '|');
    std::getline(fields, count, '|');
    std::getline(fields, width, '|');
    std::getline(fields, height, '|');
    if (classes.starts_with("bar "))
      bars.push_back({classes.substr(4), std::stoi(count), std::stod(width), std::stod(height)});
  }
  return bars;
}

TEST(ReportPageTest, HeadlessChromiumDrawsBothChartsWithABarForEveryFigure) {
  const std::string browser = chromium();
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
  testing::TemporaryFolder scratch("manyfold-page");
  const fs::path classFolder = scratch.path() / "class";
  fs::create_directory(classFolder);
  for (const auto& [name, bytes] : script::scoreFilesOf(script::madeUpClass(12, 2026))) {
    std::ofstream(classFolder / name, std::ios::binary) << bytes;
  }
  const fs::path page = scratch.path() / "class.html";
  const std::string reportRun = outputOf(std::string(MANYFOLD_REPORT_PROGRAM) + " --html '" + page.string() + "' '" +
                                         classFolder.string() + "' 2>&1; echo status $?");
  ASSERT_NE(reportRun.find("status 0"), std::string::npos) << reportRun;

  // What the bars must show, from the same files.
  ItemBank bank;
  loadItemBank(bank);
  const ReadResult<ClassFolder> folder = readClassFolder(classFolder, bank);
  ASSERT_TRUE(folder.value);
  ASSERT_EQ(folder.value->files.size(), 12u);
  const ClassReport report = classReport(*folder.value, classFolder.string());
  std::map<std::string, std::vector<int>> expected;
  for (std::size_t index = 0; index < std::min<std::size_t>(report.items.size(), 10); ++index) {
    expected["spelling"].push_back(report.items[index].spelling.missed());
    expected["pronunciation"].push_back(report.items[index].pronunciation.missed());
    expected["sentence"].push_back(report.items[index].sentence.missed());
  }
  for (const ScoreBin& bin : report.spread) expected["scores"].push_back(bin.students);
  ASSERT_EQ(expected["spelling"].size(), 10u);
  ASSERT_GE(expected["scores"].size(), 3u);

  std::string withScript = contentsOf(page);
  withScript.insert(withScript.rfind("</body>"), kMeasuringScript);
  const fs::path measuring = scratch.path() / "measuring.html";
  std::ofstream(measuring) << withScript;
  const std::string sandbox = ::geteuid() == 0 ? " --no-sandbox" : "";  // Chromium refuses to start as root without
  const std::string dom =
      outputOf("timeout 60 '" + browser + "' --headless" + sandbox +
               " --disable-gpu --disable-quic --no-first-run --disable-background-networking --disable-component-update"
               " --disable-sync --window-size=1000,1400 --user-data-dir='" +
               (scratch.path() / "browser").string() + "' --dump-dom 'file://" + measuring.string() + "' 2>/dev/null");
  const std::size_t start = dom.find("<pre id=\"measured\">");
  ASSERT_NE(start, std::string::npos) << dom.substr(0, 2000);
  const std::string measured = dom.substr(start + 19, dom.find("</pre>", start) - start - 19);
  EXPECT_TRUE(measured.starts_with("charts|2\n")) << measured;

  std::map<std::string, std::vector<int>> drawn;
  double pixelsPerMiss = 0;
  double pixelsPerStudent = 0;
  for (const Bar& bar : barsOf(measured)) {
    drawn[bar.kind].push_back(bar.count);
    const bool scores = bar.kind == "scores";
    // The item chart's bars grow to the right, the spread's upwards; an empty bar takes no room.
    const double length = scores ? bar.height : bar.width;
    EXPECT_EQ(length > 0.5, bar.count > 0) << bar.kind << " " << bar.count << ": " << length;
    EXPECT_GT(scores ? bar.width : bar.height, 1.0) << bar.kind;
    if (bar.count == 0) continue;
    double& scale = scores ? pixelsPerStudent : pixelsPerMiss;
    if (scale == 0) scale = length / bar.count;
    EXPECT_NEAR(length / bar.count, scale, 0.6) << bar.kind << " " << bar.count;
  }
  EXPECT_EQ(drawn, expected);
}

}  // namespace
}  // namespace manyfold
