// The baseline of pause accuracy: a wait to an absolute deadline on the monotonic clock (clock_nanosleep
// with TIMER_ABSTIME, the timer slack lowered to a nanosecond), timed from the moment it begins. Writes each
// wait's nominal and real length in nanoseconds to RESULTS, one wait a line, as the pause probe does.
// Usage: bench_deadline_wait RESULTS MICROSECONDS:COUNT...
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <iostream>

#include "wait_plan.h"

namespace {
using namespace std::chrono;

timespec timespecOf(nanoseconds time) {
  const auto whole = duration_cast<seconds>(time);
  return timespec{static_cast<time_t>(whole.count()), static_cast<long>((time - whole).count())};
}

nanoseconds monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return seconds(now.tv_sec) + nanoseconds(now.tv_nsec);
}

nanoseconds timedWait(nanoseconds length) {
  const nanoseconds start = monotonicNow();
  const timespec deadline = timespecOf(start + length);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
  return monotonicNow() - start;
}
}  // namespace

int main(int argc, char** argv) {
  const auto plan = manyfold::bench::parseWaitPlan(argc, argv, 1);
  if (!plan) {
    std::cerr << "usage: bench_deadline_wait RESULTS MICROSECONDS:COUNT...\n";
    return 2;
  }
  prctl(PR_SET_TIMERSLACK, 1UL);
  manyfold::bench::WaitTimes times;
  for (const manyfold::bench::PlannedWaits& waits : plan->waits) {
    const nanoseconds length = microseconds(waits.length);
    for (int wait = 0; wait < waits.count; ++wait) times.push_back({length, timedWait(length)});
  }
  return manyfold::bench::writeWaitTimes(plan->results, times) ? 0 : 1;
}
