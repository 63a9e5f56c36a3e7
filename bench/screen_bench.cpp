// How fast the screen services draw: the work behind every frame of a lesson.
#include <benchmark/benchmark.h>

#include <string>

#include "frontends/scripted/scripted_device.h"
#include "screen/screen_services.h"

namespace manyfold {
namespace {

// Clears the screen and fills 24 rows of 40 characters per iteration. Device and services are made
// outside the loop, so their construction is not timed.
void printingAFullScreen(benchmark::State& state) {
  ScriptedDevice device;
  ScreenServices services(device);
  const std::string row(40, 'W');
  for (auto _ : state) {
    services.clearScreen();
    for (int number = 1; number <= 24; ++number) {
      services.locate(number, 1);
      services.printText(row, Newline::No);
    }
    benchmark::DoNotOptimize(services.screen().version());
  }
  // Counts characters, 960 per iteration, so the rate reads as characters per second.
  state.SetItemsProcessed(state.iterations() * 24 * 40);
}
BENCHMARK(printingAFullScreen);

void scrollingByNewlines(benchmark::State& state) {
  ScriptedDevice device;
  ScreenServices services(device);
  // Starts on the bottom row, so that the newline after each text scrolls from the first iteration
  // on.
  services.locate(24, 1);
  for (auto _ : state) services.printText("A LINE THAT SCROLLS THE SCREEN");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(scrollingByNewlines);

// Clearing inside the loop makes each iteration draw the same path on an empty screen.
void drawingTheTitleFrame(benchmark::State& state) {
  ScriptedDevice device;
  ScreenServices services(device);
  for (auto _ : state) {
    services.clearScreen();
    services.drawPath("C1");
    services.drawPath("BU40 BL100 U40 R200 D40 L200");
  }
}
BENCHMARK(drawingTheTitleFrame);

}  // namespace
}  // namespace manyfold
