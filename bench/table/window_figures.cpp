// The window's figures: the real program and the SDL2 baseline under Xvfb, pressed through XTest, watched
// through XDamage, and counted through /proc while they rest or while a marker walks.
#include <thread>

#include "table/figures.h"
#include "table/process_counters.h"
#include "table/x_display.h"

namespace manyfold::bench {

namespace {
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr auto kMarkerStep = std::chrono::duration_cast<milliseconds>(kMarkerStepTicks * kTickDuration);

// `count` readings of one second each: what every thread of the program did meanwhile.
template <typename Figure>
void countEverySecond(pid_t pid, int count, Measurement& measurement, Figure figure) {
  for (int second = 0; second < count; ++second) {
    const auto before = readThreadCounters(pid);
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(seconds(1));
    const auto after = readThreadCounters(pid);
    const double elapsedSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (after.empty()) throw MeasurementFailed{"the program ended while it was counted"};
    measurement.samples.add(figure(countedBetween(before, after), elapsedSeconds));
  }
}

void countWakeUps(pid_t pid, int count, Measurement& wakeUps) {
  countEverySecond(pid, count, wakeUps, [](const ThreadCounters& counted, double elapsedSeconds) {
    return static_cast<double>(counted.contextSwitches) / elapsedSeconds;
  });
}

void countCpu(pid_t pid, int count, Measurement& cpu) {
  countEverySecond(pid, count, cpu, [](const ThreadCounters& counted, double elapsedSeconds) {
    return static_cast<double>(counted.cpuNanoseconds) / (elapsedSeconds * 1e9) * 100;
  });
}

// A letter pressed and timed, then erased, `keys` times.
void timeKeys(WindowWatch& window, int keys, Measurement& keyToPixels) {
  for (int key = 0; key < keys; ++key) {
    keyToPixels.samples.add(inMilliseconds(window.timeToChangedPixels('a', seconds(2))));
    window.type("\b", milliseconds(0));
  }
}

struct WindowSize {
  int width = 0;
  int height = 0;
};

// The lesson at rest at the title, typed into at the login, then at its walking marker.
WindowSize measureOurs(const Programs& programs, const std::string& folder, const SampleCounts& counts,
                       const XServer& x, WindowFigures& figures) {
  x.require();
  ChildProcess program({.command = {programs.manyfold, "--window"},
                        .settings = {x.setting()},
                        .folder = folder,
                        .logFile = folder + "/manyfold-window.log"});
  WindowWatch window(x.display, program.pid(), seconds(15));
  const WindowSize size{window.width(), window.height()};
  window.waitUntilQuiet(milliseconds(300), seconds(5));
  window.type("x");  // past the caps-lock notice
  window.waitUntilQuiet(milliseconds(300), seconds(5));
  countWakeUps(program.pid(), counts.restSeconds, figures.wakeUps.ours);
  window.type("S");
  window.waitUntilQuiet(milliseconds(100), seconds(5));
  timeKeys(window, counts.windowKeys, figures.keyToPixels.ours);
  window.type("BENCH\nOPA\nC2\n", milliseconds(50));
  std::this_thread::sleep_for(seconds(2));  // the spelling question's screen, then its marker
  window.waitForDrawing("a marker step", kMarkerStep * 2);
  countCpu(program.pid(), counts.dwellSeconds, figures.dwellCpu.ours);
  return size;
}

void measureBaseline(const Programs& programs, const std::string& folder, const SampleCounts& counts, const XServer& x,
                     WindowSize size, WindowFigures& figures) {
  x.require();
  const Launch atRest{
      .command = {programs.sdlFrames, "--size", std::to_string(size.width) + "x" + std::to_string(size.height)},
      .settings = {x.setting()},
      .folder = folder,
      .logFile = folder + "/sdl-frames.log"};
  {
    ChildProcess program(atRest);
    WindowWatch window(x.display, program.pid(), seconds(15));
    window.waitUntilQuiet(milliseconds(300), seconds(5));
    countWakeUps(program.pid(), counts.restSeconds, figures.wakeUps.baseline);
    timeKeys(window, counts.windowKeys, figures.keyToPixels.baseline);
  }
  Launch walking = atRest;
  walking.command.insert(walking.command.end(), {"--step-ms", std::to_string(kMarkerStep.count())});
  ChildProcess program(walking);
  WindowWatch window(x.display, program.pid(), seconds(15));
  window.waitForDrawing("a step of the bar", kMarkerStep * 2);
  countCpu(program.pid(), counts.dwellSeconds, figures.dwellCpu.baseline);
}
}  // namespace

WindowFigures measureWindow(const Programs& programs, const std::string& folder, const SampleCounts& counts,
                            const XServer& x) {
  WindowFigures figures;
  WindowSize size{1088, 816};
  attempt({&figures.keyToPixels.ours, &figures.wakeUps.ours, &figures.dwellCpu.ours},
          [&] { size = measureOurs(programs, folder, counts, x, figures); });
  attempt({&figures.keyToPixels.baseline, &figures.wakeUps.baseline, &figures.dwellCpu.baseline},
          [&] { measureBaseline(programs, folder, counts, x, size, figures); });
  return figures;
}

}  // namespace manyfold::bench
