// Times the lesson's pauses on a real front end: opens the terminal or the window as the lesson does, and
// before each pause changes the screen, as a flash or a marker step does, so that every pause begins with a
// frame to present. Writes each pause's nominal and real length in nanoseconds to RESULTS, one a line.
// Usage: bench_pause_probe terminal|window RESULTS TICKS:COUNT...
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "frontends/terminal/terminal_device.h"
#include "frontends/window/window_device.h"
#include "screen/screen_services.h"
#include "wait_plan.h"

namespace {
using manyfold::Ticks;
using std::chrono::steady_clock;

std::unique_ptr<manyfold::Device> openFrontEnd(std::string_view name, std::string& error) {
  if (name == "terminal") return manyfold::openTerminalDevice(error);
  if (name == "window") return manyfold::openWindowDevice(error);
  error = "no front end called " + std::string(name);
  return nullptr;
}

// The flash's word, shown or erased: a change to present. A pause as long as a flash's state of `ticks`
// lasts, which for the marker's step is the step itself.
manyfold::bench::TimedWait timedPause(manyfold::ScreenServices& screen, Ticks ticks, std::string_view word) {
  screen.printAt(15, 10, word, manyfold::Newline::No);
  const Ticks length = manyfold::flashStateLength(ticks);
  const auto start = steady_clock::now();
  screen.pause(length);
  return {length * manyfold::kTickDuration, steady_clock::now() - start};
}
}  // namespace

int main(int argc, char** argv) {
  const auto plan = manyfold::bench::parseWaitPlan(argc, argv, 2);
  if (!plan) {
    std::cerr << "usage: bench_pause_probe terminal|window RESULTS TICKS:COUNT...\n";
    return 2;
  }
  std::string error;
  std::unique_ptr<manyfold::Device> device = openFrontEnd(argv[1], error);
  if (!device) {
    std::cerr << "bench_pause_probe: " << error << '\n';
    return 1;
  }
  manyfold::bench::WaitTimes times;
  {
    manyfold::ScreenServices screen(*device);
    screen.setGraphicsMode();
    screen.clearScreen();
    for (const manyfold::bench::PlannedWaits& waits : plan->waits) {
      for (int pause = 0; pause < waits.count; ++pause) {
        times.push_back(timedPause(screen, waits.length, pause % 2 == 0 ? "WRONG" : "     "));
      }
    }
  }
  device.reset();
  return manyfold::bench::writeWaitTimes(plan->results, times) ? 0 : 1;
}
