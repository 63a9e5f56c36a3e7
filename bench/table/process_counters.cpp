/*
 * Reads per-process and per-thread counters from the text files under /proc. statusField does the
 * parsing for both the memory peak and the context switches, while schedstat supplies the
 * processor time. The thread counters are running totals, so a caller takes two snapshots with
 * readThreadCounters and passes them to countedBetween for the difference.
 */
#include "table/process_counters.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace manyfold::bench {

namespace {
// The number after "name:" in a /proc status file.
std::optional<long long> statusField(const std::filesystem::path& status, std::string_view name) {
  std::ifstream file(status);
  std::string line;
  while (std::getline(file, line)) {
    if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':') {
      // stoll skips the blanks after the colon and stops at the unit, so "VmHWM:   5120 kB" gives
      // 5120.
      return std::stoll(line.substr(name.size() + 1));
    }
  }
  return std::nullopt;
}

std::optional<ThreadCounters> readThread(const std::filesystem::path& task) {
  const auto voluntary = statusField(task / "status", "voluntary_ctxt_switches");
  const auto involuntary = statusField(task / "status", "nonvoluntary_ctxt_switches");
  std::ifstream schedule(task / "schedstat");  // first field: nanoseconds on a processor
  long long cpuNanoseconds = 0;
  if (!voluntary || !involuntary || !(schedule >> cpuNanoseconds)) return std::nullopt;
  return ThreadCounters{*voluntary + *involuntary, cpuNanoseconds};
}
}  // namespace

std::optional<long long> peakResidentKilobytes(pid_t pid) {
  return statusField(std::filesystem::path("/proc") / std::to_string(pid) / "status", "VmHWM");
}

std::map<pid_t, ThreadCounters> readThreadCounters(pid_t pid) {
  std::map<pid_t, ThreadCounters> threads;
  std::error_code error;
  const std::filesystem::path tasks = std::filesystem::path("/proc") / std::to_string(pid) / "task";
  // With the error code, a process that is already gone gives an empty map instead of an
  // exception.
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    // A thread may end while it is read; it is left out.
    if (const auto counters = readThread(task.path())) threads[std::stoi(task.path().filename().string())] = *counters;
  }
  return threads;
}

ThreadCounters countedBetween(const std::map<pid_t, ThreadCounters>& before,
                              const std::map<pid_t, ThreadCounters>& after) {
  ThreadCounters total;
  // A thread that ended in between adds nothing, as just the later reading is walked. If thread 10
  // went from 100 to 130 switches and thread 11 is new with 7, the total is 37.
  for (const auto& [thread, counters] : after) {
    const auto earlier = before.find(thread);
    const ThreadCounters start = earlier == before.end() ? ThreadCounters{} : earlier->second;
    total.contextSwitches += counters.contextSwitches - start.contextSwitches;
    total.cpuNanoseconds += counters.cpuNanoseconds - start.cpuNanoseconds;
  }
  return total;
}

}  // namespace manyfold::bench
