// Pause accuracy: the pause probe on the terminal (in a pseudo-terminal) and on the window (under Xvfb),
// and the deadline-wait baseline, each timing marker-step and flash pauses from the moment they begin.
#include <fstream>

#include "table/figures.h"
#include "table/pty_session.h"

namespace manyfold::bench {

namespace {
using std::chrono::seconds;

constexpr Ticks kFlashTicks = 500;  // one half of a "WRONG" flash, which lasts the shortest pause
// The three timers take turns in as many rounds, so that whatever else the machine does falls on all alike.
constexpr int kRounds = 4;

struct PauseRun {
  Measurement* step;
  Measurement* flash;
};

std::string waits(long long length, int count) { return std::to_string(length) + ":" + std::to_string(count); }

// The pauses of one round.
struct RoundCounts {
  int markerPauses;
  int flashPauses;
};

RoundCounts roundCounts(const SampleCounts& counts) {
  return {(counts.markerPauses + kRounds - 1) / kRounds, (counts.flashPauses + kRounds - 1) / kRounds};
}

Duration longestRun(RoundCounts counts) {
  return (kMarkerStepTicks * counts.markerPauses + flashStateLength(kFlashTicks) * counts.flashPauses) * kTickDuration +
         seconds(30);
}

// Reads the results file: each wait's real length less its nominal one, in milliseconds, by its length.
void readResults(const std::string& path, PauseRun run) {
  std::ifstream file(path);
  long long nominal = 0;
  long long real = 0;
  const auto stepNanoseconds = std::chrono::nanoseconds(kMarkerStepTicks * kTickDuration).count();
  int count = 0;
  for (; file >> nominal >> real; ++count) {
    (nominal == stepNanoseconds ? run.step : run.flash)->samples.add(static_cast<double>(real - nominal) / 1e6);
  }
  if (count == 0) throw MeasurementFailed{"no pause times in " + path};
}

void requireSuccess(ChildProcess& program, bool ended, const std::string& log) {
  if (!ended) throw MeasurementFailed{program.name() + " did not finish in time"};
  if (program.exitStatus() != 0) {
    std::ifstream file(log);
    std::string firstLine;
    std::getline(file, firstLine);
    throw MeasurementFailed{program.name() + " failed: " + firstLine};
  }
}

void timeTerminalPauses(const Programs& programs, const std::string& folder, RoundCounts counts, PauseRun run) {
  const std::string results = folder + "/terminal-pauses.txt";
  PtySession session({.command = {programs.pauseProbe, "terminal", results,
                                  waits(kMarkerStepTicks, counts.markerPauses), waits(kFlashTicks, counts.flashPauses)},
                      .settings = terminalSettings(),
                      .folder = folder});
  // The probe draws on its terminal while it runs, and its output has to be read.
  if (!session.readUntilEnd(longestRun(counts))) {
    throw MeasurementFailed{"the terminal's pauses did not finish in time"};
  }
  if (session.child().exitStatus() != 0) throw MeasurementFailed{"the pause probe failed in the terminal"};
  readResults(results, run);
}

void timeWindowPauses(const Programs& programs, const std::string& folder, RoundCounts counts, const XServer& x,
                      PauseRun run) {
  x.require();
  const std::string results = folder + "/window-pauses.txt";
  const std::string log = folder + "/window-pauses.log";
  ChildProcess probe({.command = {programs.pauseProbe, "window", results, waits(kMarkerStepTicks, counts.markerPauses),
                                  waits(kFlashTicks, counts.flashPauses)},
                      .settings = {x.setting()},
                      .folder = folder,
                      .logFile = log});
  requireSuccess(probe, probe.waitForEnd(longestRun(counts)), log);
  readResults(results, run);
}

void timeBaselineWaits(const Programs& programs, const std::string& folder, RoundCounts counts, PauseRun run) {
  using std::chrono::microseconds;
  const std::string results = folder + "/deadline-waits.txt";
  const std::string log = folder + "/deadline-waits.log";
  const microseconds step = kMarkerStepTicks * kTickDuration;
  const microseconds flash = flashStateLength(kFlashTicks) * kTickDuration;  // as long as the program's flash
  ChildProcess baseline({.command = {programs.deadlineWait, results, waits(step.count(), counts.markerPauses),
                                     waits(flash.count(), counts.flashPauses)},
                         .folder = folder,
                         .logFile = log});
  requireSuccess(baseline, baseline.waitForEnd(longestRun(counts)), log);
  readResults(results, run);
}
}  // namespace

PauseFigures measurePauses(const Programs& programs, const std::string& folder, const SampleCounts& counts,
                           const XServer& x) {
  PauseFigures figures;
  const PauseRun terminal{&figures.terminalStep, &figures.terminalFlash};
  const PauseRun window{&figures.windowStep, &figures.windowFlash};
  const PauseRun baseline{&figures.baselineStep, &figures.baselineFlash};
  const RoundCounts round = roundCounts(counts);
  for (int number = 0; number < kRounds; ++number) {
    attempt({terminal.step, terminal.flash}, [&] { timeTerminalPauses(programs, folder, round, terminal); });
    attempt({window.step, window.flash}, [&] { timeWindowPauses(programs, folder, round, x, window); });
    attempt({baseline.step, baseline.flash}, [&] { timeBaselineWaits(programs, folder, round, baseline); });
  }
  return figures;
}

}  // namespace manyfold::bench
