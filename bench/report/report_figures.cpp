// The class report's figures beside their baselines, in one run: the HTML class page of 1,000 students (its
// size, and how long headless chromium takes to load and lay it out) beside a plain table of the same rows;
// and manyfold-report's peak memory and time as /usr/bin/time -v tells them, writing every output (the
// terminal's tables, --html and --csv) for 1,000, 20,000 and 100,000 files, beside cat of the same files.
// Usage: manyfold_bench_report REPORT_PROGRAM [--quick]   (--quick: 1,000 and 20,000 files only)
//        manyfold_bench_report --write-class COUNT FOLDER   (the made-up folder alone, for a look)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness/temporary_folder.h"
#include "made_up_folder.h"
#include "report/class_report.h"
#include "report/report_text.h"

namespace manyfold::bench {
namespace {

namespace fs = std::filesystem;

// Both page goals are inclusive and checked with <=, the load goal against the first figure
// chromiumLoads returns. The memory goal is strict and counts only from 100,000 files on.
constexpr double kPageGoalBytes = 1024.0 * 1024;
constexpr double kLoadGoalMs = 1000;
constexpr double kMemoryGoalMegabytes = 100;

struct Run {
  // Stays -1 when the command could not be started, and is set to -1 when a signal ended it, so
  // any value but 0 means its figures are not to be used.
  int status = -1;
  double seconds = 0;
  std::string output;  // the standard output, when asked for
};

// Runs the command in `folder`, its standard output into `outputFile` (or thrown away), its errors away.
Run run(const std::vector<std::string>& command, const fs::path& folder, const std::string& outputFile = "/dev/null") {
  // posix_spawn wants an array of writable char pointers closed by a null. The pointers lead into
  // the strings of `command`, which therefore has to outlive the spawn; nothing is copied.
  std::vector<char*> arguments;
  arguments.reserve(command.size() + 1);
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the order they are added, so a relative `outputFile` would be opened from
  // this process's folder, before the change to `folder`. Relative paths among the command's own
  // arguments are resolved after that change.
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  Run result;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  // The name is looked up in PATH, which is how plain "node" and "find" are found. A failed spawn
  // skips the wait, as there is no child to wait for.
  if (posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ) == 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Wall time from before the spawn until the child has been waited for, so starting the process
  // is part of it.
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

std::string contentsOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The command's peak resident memory in megabytes, as GNU time's "Maximum resident set size" says it.
std::optional<double> peakMegabytes(const std::vector<std::string>& command, const fs::path& folder, Run& result) {
  // GNU time writes to a file of its own because run() throws the standard error away, where its
  // figures would otherwise go. `result` receives the timed run, its seconds including the small
  // cost of the time program itself.
  const fs::path log = folder / ".time.log";
  std::vector<std::string> timed = {"/usr/bin/time", "-v", "-o", log.string()};
  timed.insert(timed.end(), command.begin(), command.end());
  result = run(timed, folder);
  const std::string text = contentsOf(log);
  fs::remove(log);
  const std::size_t at = text.find("Maximum resident set size (kbytes): ");
  // Also the way out when /usr/bin/time is missing: no log was written, contentsOf gives an empty
  // text and nothing is found.
  if (at == std::string::npos) return std::nullopt;
  // 36 is the length of the label searched for, its last space included, so stod begins at the
  // digits and stops at the line's end. 51200 kbytes gives 50 MB.
  return std::stod(text.substr(at + 36)) / 1024;
}

// The baseline page: the students' table of the report, the same rows and columns, as a plain table.
std::string plainTable(const ClassReport& report) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + htmlText(report.folderName) +
      "</title>\n</head>\n<body>\n<table>\n<tr><th>Login name</th>"
      "<th>Class</th><th>Date</th><th>Mark</th><th>Score</th><th>Items reached</th><th>Items finished</th>"
      "<th>Spelling</th><th>Sound</th><th>Sentence</th><th>Lessons</th></tr>\n";
  for (const Student& student : report.students) {
    const StudentRow& row = student.latest;
    // Names, class sections and trends are escaped as HTML; the date, percentages and counts go in
    // as they are. A student without a last score gets a dash.
    page += "<tr><td>" + htmlText(shownStudent(student)) + "</td><td>" + htmlText(row.classSection) + "</td><td>" +
            row.date + "</td><td>" + percentText(row.overall()) + "</td><td>" +
            (row.lastScore ? std::to_string(*row.lastScore) : "-") + "</td><td>" + std::to_string(row.itemsReached) +
            "</td><td>" + std::to_string(row.itemsFinished) + "</td><td>" + percentText(row.spelling) + "</td><td>" +
            percentText(row.pronunciation) + "</td><td>" + percentText(row.sentence) + "</td><td>" +
            htmlText(trendText(student)) + "</td></tr>\n";
  }
  return page + "</table>\n</body>\n</html>\n";
}

std::string figure(double value, const char* unit, int decimals = 0) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit);
  return text;
}

std::string ratio(double value, double baseline) {
  char text[32];
  // A baseline of zero gives "0.00x" instead of a division by zero; 300 against 200 gives "1.50x".
  std::snprintf(text, sizeof text, "%.2fx", baseline > 0 ? value / baseline : 0);
  return text;
}

void row(const std::string& name, const std::string& value, const std::string& baseline, const std::string& ratioText,
         const std::string& goal, bool meets) {
  // The six cells have to match the heading that main prints first. A figure without a baseline or
  // goal passes empty strings, which keep the columns in place.
  std::cout << "| " << name << " | " << value << " | " << baseline << " | " << ratioText << " | " << goal << " | "
            << (meets ? "yes" : "no") << " |\n";
}

// Chromium's load of each page, from the node script beside this program: "FILE MEDIAN_MS" lines.
std::vector<double> chromiumLoads(const std::vector<fs::path>& pages, const fs::path& scratch) {
  const fs::path script = fs::path(MANYFOLD_SOURCE_DIR) / "bench" / "report" / "page_load.mjs";
  const fs::path modules = fs::path(MANYFOLD_SOURCE_DIR) / "tests" / "web" / "node_modules";
  std::vector<std::string> command = {"node", script.string(), modules.string()};
  // The order of the pages matters: the times come back by position, and the caller takes the
  // first as the report's and the second as the baseline's.
  for (const fs::path& page : pages) command.push_back(page.string());
  const fs::path output = scratch / "loads.txt";
  if (run(command, scratch, output.string()).status != 0) return {};
  std::vector<double> loads;
  std::istringstream lines(contentsOf(output));
  // White space separates the fields, so a page's path must hold none. The file name is read only
  // to step over it.
  for (std::string file; lines >> file;) {
    double milliseconds = 0;
    lines >> milliseconds;
    loads.push_back(milliseconds);
  }
  // Too few or too many lines count as a failed run, so the caller has only to test for an empty
  // result before it indexes.
  return loads.size() == pages.size() ? loads : std::vector<double>{};
}

void pageFigures(const std::string& reportProgram) {
  testing::TemporaryFolder scratch{"manyfold-bench-page"};
  // The class has a folder to itself, so that the pages written into `scratch` never lie among the
  // score files.
  const fs::path folder = scratch.path() / "class";
  fs::create_directory(folder);
  writeClass(folder, 1000);
  const fs::path page = scratch.path() / "class.html";
  const Run written = run({reportProgram, "--html", page.string(), folder.string()}, scratch.path());
  // The same folder is read again in this process, to give the plain table the rows that the
  // program's page was made from.
  ReadResult<ClassReport> report = readClassReport(folder, folder.string());
  if (written.status != 0 || !report.value) {
    std::cout << "| HTML report, 1,000 students | not measured: the report failed | | | | |\n";
    return;
  }
  const fs::path baseline = scratch.path() / "plain.html";
  // The unnamed stream is closed at the end of this statement, so the whole page is on disk before
  // its size is taken below.
  std::ofstream(baseline) << plainTable(*report.value);
  const double pageBytes = static_cast<double>(fs::file_size(page));
  const double plainBytes = static_cast<double>(fs::file_size(baseline));
  // The report writes the students' pages into a second file, named after the first. file_size
  // throws if it is absent, which ends the whole run in main.
  const double studentPages = static_cast<double>(fs::file_size(scratch.path() / "class-students.html"));
  row("HTML report, 1,000 students: the class page's size (students' pages beside it: " +
          figure(studentPages / 1024 / 1024, "MB", 1) + ")",
      figure(pageBytes / 1024, "KB"), figure(plainBytes / 1024, "KB") + " (a plain table of the same rows)",
      ratio(pageBytes, plainBytes), "at most 1 MB", pageBytes <= kPageGoalBytes);
  const std::vector<double> loads = chromiumLoads({page, baseline}, scratch.path());
  if (loads.empty()) {
    std::cout << "| HTML report, 1,000 students: chromium load | not measured: node, chromium or playwright-core "
                 "missing (make test installs them) | | | at most 1 s | |\n";
    return;
  }
  row("HTML report, 1,000 students: chromium load and layout, median of 7", figure(loads[0], "ms"),
      figure(loads[1], "ms") + " (the plain table)", ratio(loads[0], loads[1]), "at most 1 s", loads[0] <= kLoadGoalMs);
}

void memoryFigures(const std::string& reportProgram, const std::vector<int>& counts) {
  for (const int count : counts) {
    testing::TemporaryFolder scratch{"manyfold-bench-memory"};
    const fs::path folder = scratch.path() / "class";
    fs::create_directory(folder);
    writeClass(folder, count);
    // No shell is involved, so find itself expands *.KVX, and the "+" hands many names to each
    // cat. 100,000 names on a single command line could pass the system's limit.
    const std::vector<std::string> cat = {"find",  folder.string(), "-maxdepth", "1",  "-name",
                                          "*.KVX", "-exec",         "cat",       "{}", "+"};
    // Without this first pass the timed cat would pay for any disk reads and the report after it
    // would not, which would flatter the ratio.
    run(cat, scratch.path());  // the files into the page cache
    const Run catRun = run(cat, scratch.path());
    Run reportRun;
    const std::optional<double> peak = peakMegabytes({reportProgram, "--html", (scratch.path() / "class.html").string(),
                                                      "--csv", (scratch.path() / "tables").string(), folder.string()},
                                                     scratch.path(), reportRun);
    const std::string name = "writing the report (terminal, --html, --csv), " + std::to_string(count) + " files";
    if (!peak || reportRun.status != 0) {
      std::cout << "| " << name << " | not measured: the report or /usr/bin/time failed | | | | |\n";
      continue;
    }
    // Smaller classes always say "yes": at 20,000 files a peak of 150 MB would still pass, while
    // at 100,000 it would not.
    row(name + ": peak memory (/usr/bin/time -v)", figure(*peak, "MB", 1), "", "", "under 100 MB at 100,000",
        count < 100000 || *peak < kMemoryGoalMegabytes);
    // The time has no goal, so its last cell is always "yes".
    row(name + ": time", figure(reportRun.seconds * 1000, "ms"), figure(catRun.seconds * 1000, "ms") + " (cat)",
        ratio(reportRun.seconds, catRun.seconds), "", true);
  }
}

}  // namespace
}  // namespace manyfold::bench

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "--write-class") {
      // writeClass creates no folder, so FOLDER must exist already. A COUNT that is not a number
      // makes stoi throw, and the program ends with 1.
      manyfold::bench::writeClass(argv[3], std::stoi(argv[2]));
      return 0;
    }
    if (argc < 2) {
      std::cerr << "Usage: manyfold_bench_report REPORT_PROGRAM [--quick]\n"
                   "       manyfold_bench_report --write-class COUNT FOLDER\n";
      return 2;
    }
    const bool quick = argc > 2 && std::string(argv[2]) == "--quick";
    // Made absolute because run() starts each command in a scratch folder, where a relative path
    // would lead nowhere. A bare program name is thus taken from the current folder, not from
    // PATH.
    const std::string report = std::filesystem::absolute(argv[1]).string();
    std::cout << "\n| figure | manyfold | baseline | ratio | goal | meets it |\n|---|---|---|---|---|---|\n";
    manyfold::bench::pageFigures(report);
    manyfold::bench::memoryFigures(report,
                                   quick ? std::vector<int>{1000, 20000} : std::vector<int>{1000, 20000, 100000});
    // A missed goal or a "not measured" row still ends with 0; they show only in the table.
    // Exceptions end with 1.
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << "manyfold_bench_report: " << failure.what() << "\n";
    return 1;
  }
}
