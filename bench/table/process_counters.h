#pragma once
// What the operating system counts for a running program, read from /proc: its peak resident memory, and
// for every thread its context switches (each one a wake-up or a preemption) and its time on a processor.
#include <sys/types.h>

#include <map>
#include <optional>

namespace manyfold::bench {

// VmHWM: the most memory the program has held in RAM since it started, in kilobytes.
std::optional<long long> peakResidentKilobytes(pid_t pid);

struct ThreadCounters {
  long long contextSwitches = 0;  // voluntary and involuntary
  long long cpuNanoseconds = 0;
};

// Every thread's counters, by thread id.
std::map<pid_t, ThreadCounters> readThreadCounters(pid_t pid);

// What all threads did between two readings; a thread started in between counts from zero.
ThreadCounters countedBetween(const std::map<pid_t, ThreadCounters>& before,
                              const std::map<pid_t, ThreadCounters>& after);

}  // namespace manyfold::bench
