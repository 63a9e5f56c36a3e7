// A whole lesson of 80 items, answered right at every first try, on the scripted front end: what the core
// costs for one student's lesson, apart from waiting.
#include <benchmark/benchmark.h>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"

namespace manyfold {
namespace {

void wholeLesson(benchmark::State& state) {
  for (auto _ : state) {
    ScriptedLesson run;
    script::beginLesson(run.device);
    script::answerItemsRight(run.device, 1, 80);
    run.run();
    benchmark::DoNotOptimize(run.state().currentItem);
  }
}
BENCHMARK(wholeLesson)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace manyfold
