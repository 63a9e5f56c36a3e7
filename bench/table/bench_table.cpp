// Measures the real program against minimal programs of its kind, all in one run, and prints one table:
// the terminal through a pseudo-terminal, the window under Xvfb, and the pauses of both. Every figure is
// measured afresh; progress and failures go to standard error, the table to standard output.
// Usage: manyfold_bench_table [--program PATH] [--quick] [--terminal]; --terminal measures the terminal alone.
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "harness/temporary_folder.h"
#include "table/figures.h"
#include "table/x_display.h"

namespace {
using namespace manyfold::bench;

// The baselines and the probe stand beside this program; the lesson is given, or found in build/.
Programs programsBeside(const std::filesystem::path& self, const std::string& manyfold) {
  // Dropping the file name leaves the folder of the executable, so `self` has to be a full path
  // and not just the name the program was called by.
  const std::filesystem::path folder = self.parent_path();
  // The values follow the field order of `Programs`. All five are strings, so two swapped here
  // would still compile and the wrong program would be measured.
  return {manyfold, folder / "bench_ncurses_echo", folder / "bench_sdl_frames", folder / "bench_deadline_wait",
          folder / "bench_pause_probe"};
}

// Sets every field, so no default survives. `measurePauses` rounds the pauses up over its four
// rounds: 3 marker pauses become 1 a round, 4 in all, and 30 flashes become 8 a round, 32 in all.
SampleCounts quickCounts() {
  return {.startUps = 5,
          .echoedKeys = 30,
          .markerStops = 5,
          .windowKeys = 20,
          .restSeconds = 2,
          .dwellSeconds = 2,
          .markerPauses = 3,
          .flashPauses = 30};
}

// The rows keep pointers into `terminal`, so it must outlive them. Marker stops have no baseline
// of their own and are set against the baseline's echo.
std::vector<Row> terminalRows(const TerminalFigures& terminal) {
  using Kind = Goal::Kind;
  return {{"terminal: start to the first frame",
           "ms",
           Statistic::Median,
           &terminal.startUp.ours,
           &terminal.startUp.baseline,
           {Kind::RatioAtMost, 2}},
          {"terminal: peak resident memory",
           "MB",
           Statistic::Median,
           &terminal.peakMemory.ours,
           &terminal.peakMemory.baseline,
           {Kind::RatioAtMost, 1.5}},
          {"terminal: key to first output, login echo, median",
           "ms",
           Statistic::Median,
           &terminal.echo.ours,
           &terminal.echo.baseline,
           {Kind::RatioAtMost, 1.5}},
          {"terminal: key to first output, login echo, 99th percentile",
           "ms",
           Statistic::Percentile99,
           &terminal.echo.ours,
           &terminal.echo.baseline,
           {Kind::RatioAtMost, 2}},
          {"terminal: key to first output, marker stop, median",
           "ms",
           Statistic::Median,
           &terminal.markerStop,
           &terminal.echo.baseline,
           {Kind::RatioAtMost, 1.5}},
          {"terminal: key to first output, marker stop, 99th percentile",
           "ms",
           Statistic::Percentile99,
           &terminal.markerStop,
           &terminal.echo.baseline,
           {Kind::RatioAtMost, 2}}};
}

// Like `terminalRows`, this returns rows that point into its arguments; the caller keeps all three
// groups of figures alive until the table is printed.
std::vector<Row> tableRows(const TerminalFigures& terminal, const WindowFigures& window, const PauseFigures& pauses) {
  using Kind = Goal::Kind;
  // Pause errors carry a sign, and early and late ones can cancel out in a median. The second row
  // therefore takes the percentile of their size. The first limit is on magnitude too: -0.3 ms
  // misses 0.2 just as +0.3 ms does. Both parameters are references because their addresses go
  // into the rows.
  const auto pauseRows = [](const std::string& what, const Measurement& ours, const Measurement& baseline) {
    return std::vector<Row>{
        {what + ", median", "ms", Statistic::Median, &ours, &baseline, {Kind::ValueAtMost, 0.2}, Sign::Shown},
        {what + ", 99th percentile of its size",
         "ms",
         Statistic::Percentile99OfMagnitude,
         &ours,
         &baseline,
         {Kind::ValueAtMost, 1.0}}};
  };
  std::vector<Row> rows = terminalRows(terminal);
  // The goal for wake-ups is a value and not a ratio: with a limit of 0, a single wake-up per
  // second misses it, whatever the baseline does.
  const std::vector<Row> windowRows = {
      {"window: key to changed pixels, median",
       "ms",
       Statistic::Median,
       &window.keyToPixels.ours,
       &window.keyToPixels.baseline,
       {Kind::RatioAtMost, 1.3}},
      {"window: wake-ups per second at rest, all threads",
       "/s",
       Statistic::Median,
       &window.wakeUps.ours,
       &window.wakeUps.baseline,
       {Kind::ValueAtMost, 0}},
      {"window: CPU during a marker dwell",
       "%",
       Statistic::Median,
       &window.dwellCpu.ours,
       &window.dwellCpu.baseline,
       {Kind::RatioAtMost, 1.5}},
  };
  rows.insert(rows.end(), windowRows.begin(), windowRows.end());
  // The terminal and the window share one pair of baseline measurements, as the deadline wait
  // belongs to neither.
  for (const auto& more :
       {pauseRows("pause error, terminal, 1 s marker step", pauses.terminalStep, pauses.baselineStep),
        pauseRows("pause error, terminal, 0.165 s flash", pauses.terminalFlash, pauses.baselineFlash),
        pauseRows("pause error, window, 1 s marker step", pauses.windowStep, pauses.baselineStep),
        pauseRows("pause error, window, 0.165 s flash", pauses.windowFlash, pauses.baselineFlash)}) {
    rows.insert(rows.end(), more.begin(), more.end());
  }
  return rows;
}

std::string machineLine() {
  // Zeroed first, so the names read as empty strings if `uname` fails.
  utsname system{};
  uname(&system);
  const std::time_t now = std::time(nullptr);
  // The format needs 16 characters and the closing null, well within 32.
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", std::localtime(&now));
  return std::string("Measured ") + date + " on " + system.sysname + " " + system.release + ", " +
         std::to_string(std::thread::hardware_concurrency()) + " processors.";
}
}  // namespace

// Returns 2 for a bad command line and 1 when the run breaks off. A 0 means that the table was
// printed, not that its goals were met.
int main(int argc, char** argv) {
  std::string manyfold = "build/manyfold";
  SampleCounts counts;
  bool terminalOnly = false;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument(argv[index]);
    // A `--program` with no path after it fails this test and ends in the usage message.
    if (argument == "--program" && index + 1 < argc) {
      // Steps over the path, so the loop does not take it for an option.
      manyfold = argv[++index];
    } else if (argument == "--quick") {
      counts = quickCounts();
    } else if (argument == "--terminal") {
      terminalOnly = true;
    } else {
      std::cerr << "usage: manyfold_bench_table [--program PATH] [--quick] [--terminal]\n";
      return 2;
    }
  }
  try {
    // The link in /proc leads to the executable wherever the driver was called from. The measured
    // program's path is made absolute because the children run in another working folder, where a
    // relative one would no longer lead to it.
    const Programs programs =
        programsBeside(std::filesystem::canonical("/proc/self/exe"), std::filesystem::absolute(manyfold).string());
    // The programs' files and logs go into a folder of the run's own, gone with the run.
    const manyfold::testing::TemporaryFolder folder("manyfold-bench");
    const std::string work = folder.path().string();
    std::cerr << "terminal figures (" << programs.manyfold << " and the ncurses baseline)\n";
    const TerminalFigures terminal = measureTerminal(programs, work, counts);
    // Leaves before any X server is started, so this mode does not need one.
    if (terminalOnly) {
      std::cout << machineLine() << "\n\n";
      printTable(std::cout, terminalRows(terminal));
      return 0;
    }
    XServer x;
    // Declared outside the inner `try` so that the display lasts through the window and pause
    // figures. It is also destroyed before `folder`, which was created earlier and whose path it
    // was given.
    std::unique_ptr<VirtualDisplay> display;
    try {
      display = std::make_unique<VirtualDisplay>(work);
      x.display = display->name();
    } catch (const MeasurementFailed& failed) {
      // Not fatal: `display` stays empty, and `require()` later throws this reason within the step
      // that needs the window. The terminal's pauses and the baseline's are still timed.
      x.problem = failed.reason;
    }
    std::cerr << "window figures (under Xvfb, beside the SDL2 baseline)\n";
    const WindowFigures window = measureWindow(programs, work, counts, x);
    std::cerr << "pause accuracy (the terminal, the window and an absolute-deadline wait)\n";
    const PauseFigures pauses = measurePauses(programs, work, counts, x);
    std::cout << machineLine() << "\n\n";
    printTable(std::cout, tableRows(terminal, window, pauses));
  } catch (const MeasurementFailed& failed) {
    // `MeasurementFailed` does not derive from a standard exception, so the handler below would
    // not catch it.
    std::cerr << "manyfold_bench_table: " << failed.reason << '\n';
    return 1;
  } catch (const std::runtime_error& failed) {
    // Filesystem errors arrive here too, such as a failing `canonical`, since they derive from
    // `std::runtime_error`.
    std::cerr << "manyfold_bench_table: " << failed.what() << '\n';
    return 1;
  }
  return 0;
}
