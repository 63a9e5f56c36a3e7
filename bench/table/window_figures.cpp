// The window's figures: the real program and the SDL2 baseline under Xvfb, pressed through XTest, watched
// through XDamage, and counted through /proc while they rest or while a marker walks. Both windows are open
// at once, one above the other at the same place and size, and are measured in the same seconds or in
// turns (the one typed into is raised), so that whatever else the machine does falls on both alike.
#include <thread>
#include <utility>

#include "table/figures.h"
#include "table/process_counters.h"
#include "table/x_display.h"

namespace manyfold::bench {

namespace {
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr auto kMarkerStep = std::chrono::duration_cast<milliseconds>(kMarkerStepTicks * kTickDuration);
constexpr int kKeysInTurn = 10;

using CountedProgram = std::pair<pid_t, Measurement*>;

// `count` readings of one second each, for every program in the same second: what all the threads of each
// did meanwhile, turned into a figure.
template <typename Figure>
void countEverySecond(const std::vector<CountedProgram>& programs, int count, Figure figure) {
  for (int second = 0; second < count; ++second) {
    std::vector<std::map<pid_t, ThreadCounters>> before;
    before.reserve(programs.size());
    for (const auto& [pid, measurement] : programs) before.push_back(readThreadCounters(pid));
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(seconds(1));
    for (std::size_t index = 0; index < programs.size(); ++index) {
      const auto after = readThreadCounters(programs[index].first);
      const double elapsedSeconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (after.empty()) throw MeasurementFailed{"a program ended while it was counted"};
      programs[index].second->samples.add(figure(countedBetween(before[index], after), elapsedSeconds));
    }
  }
}

double wakeUpsPerSecond(const ThreadCounters& counted, double elapsedSeconds) {
  return static_cast<double>(counted.contextSwitches) / elapsedSeconds;
}

double cpuPercent(const ThreadCounters& counted, double elapsedSeconds) {
  return static_cast<double>(counted.cpuNanoseconds) / (elapsedSeconds * 1e9) * 100;
}

// Letters pressed and timed, each erased again.
void timeKeys(WindowWatch& window, int keys, Measurement& keyToPixels) {
  window.bringToFront();
  for (int key = 0; key < keys; ++key) {
    keyToPixels.samples.add(inMilliseconds(window.timeToChangedPixels('a', seconds(2))));
    window.type("\b", milliseconds(0));
  }
}

Launch baselineLaunch(const Programs& programs, const std::string& folder, const XServer& x, const WindowWatch& ours) {
  return {.command = {programs.sdlFrames, "--size", std::to_string(ours.width()) + "x" + std::to_string(ours.height())},
          .settings = {x.setting()},
          .folder = folder,
          .logFile = folder + "/sdl-frames.log"};
}

// Both at rest (the lesson at its title), then typed into in turns (the lesson at its login).
void measureAtRestAndTyped(const Programs& programs, const std::string& folder, const SampleCounts& counts,
                           const XServer& x, ChildProcess& lesson, WindowWatch& lessonWindow, WindowFigures& figures) {
  ChildProcess baseline(baselineLaunch(programs, folder, x, lessonWindow));
  WindowWatch baselineWindow(x.display, baseline.pid(), seconds(15));
  baselineWindow.waitUntilQuiet(milliseconds(300), seconds(5));
  countEverySecond({{lesson.pid(), &figures.wakeUps.ours}, {baseline.pid(), &figures.wakeUps.baseline}},
                   counts.restSeconds, wakeUpsPerSecond);
  lessonWindow.bringToFront();
  lessonWindow.type("S");
  for (int turn = 0; turn * kKeysInTurn < counts.windowKeys; ++turn) {
    timeKeys(lessonWindow, kKeysInTurn, figures.keyToPixels.ours);
    timeKeys(baselineWindow, kKeysInTurn, figures.keyToPixels.baseline);
  }
}

// The lesson's marker and the baseline's bar walk at once.
void measureWalking(const Programs& programs, const std::string& folder, const SampleCounts& counts, const XServer& x,
                    ChildProcess& lesson, WindowWatch& lessonWindow, WindowFigures& figures) {
  lessonWindow.bringToFront();
  lessonWindow.type("BENCH\nOPA\nC2\n", milliseconds(50));
  std::this_thread::sleep_for(seconds(2));  // the spelling question's screen, then its marker
  lessonWindow.waitForDrawing("a marker step", kMarkerStep * 2);
  Launch walking = baselineLaunch(programs, folder, x, lessonWindow);
  walking.command.insert(walking.command.end(), {"--step-ms", std::to_string(kMarkerStep.count())});
  ChildProcess baseline(walking);
  WindowWatch baselineWindow(x.display, baseline.pid(), seconds(15));
  baselineWindow.waitForDrawing("a step of the bar", kMarkerStep * 2);
  countEverySecond({{lesson.pid(), &figures.dwellCpu.ours}, {baseline.pid(), &figures.dwellCpu.baseline}},
                   counts.dwellSeconds, cpuPercent);
}
}  // namespace

WindowFigures measureWindow(const Programs& programs, const std::string& folder, const SampleCounts& counts,
                            const XServer& x) {
  WindowFigures figures;
  attempt({&figures.keyToPixels.ours, &figures.keyToPixels.baseline, &figures.wakeUps.ours, &figures.wakeUps.baseline,
           &figures.dwellCpu.ours, &figures.dwellCpu.baseline},
          [&] {
            x.require();
            ChildProcess lesson({.command = {programs.manyfold, "--window"},
                                 .settings = {x.setting()},
                                 .folder = folder,
                                 .logFile = folder + "/manyfold-window.log"});
            WindowWatch lessonWindow(x.display, lesson.pid(), seconds(15));
            lessonWindow.waitUntilQuiet(milliseconds(300), seconds(5));
            lessonWindow.type("x");  // past the caps-lock notice, to the title
            lessonWindow.waitUntilQuiet(milliseconds(300), seconds(5));
            measureAtRestAndTyped(programs, folder, counts, x, lesson, lessonWindow, figures);
            measureWalking(programs, folder, counts, x, lesson, lessonWindow, figures);
          });
  return figures;
}

}  // namespace manyfold::bench
