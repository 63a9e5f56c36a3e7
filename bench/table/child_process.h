#pragma once
// The programs the table measures, started as children of the driver: in a pseudo-terminal of their own
// (80x30) or with their output in a log file. A child dies with the driver, and destroying a ChildProcess
// ends it (SIGTERM, then SIGKILL) and waits for it, so no run leaves a program behind.
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace manyfold::bench {

using Clock = std::chrono::steady_clock;
using Duration = Clock::duration;

inline double inMilliseconds(Duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }
// A poll() timeout that reaches `deadline`, in whole milliseconds rounded up; 0 once it has passed.
inline int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

// A wait that ran out, or a program that could not be started or ended too early: the figure is not measured.
struct MeasurementFailed {
  std::string reason;
};

enum class Console { PseudoTerminal, LogFile };
// The size of the pseudo-terminal a program gets.
inline constexpr int kTerminalRows = 30;
inline constexpr int kTerminalColumns = 80;

struct Launch {
  std::vector<std::string> command = {};
  std::vector<std::string> settings = {};  // NAME=VALUE, over the driver's own environment
  std::string folder = {};                 // the working folder
  Console console = Console::LogFile;
  std::string logFile = {};                     // standard output and error, for Console::LogFile
  std::optional<int> inheritedDescriptor = {};  // a descriptor the program is given, open
};

// The full path of a program found on PATH, or nothing.
std::optional<std::string> findOnPath(std::string_view program);

class ChildProcess {
 public:
  explicit ChildProcess(const Launch& launch);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // The moment just before the program was started.
  Clock::time_point startedAt() const { return startedAt_; }
  // The pseudo-terminal's side that the driver reads and writes; -1 without one.
  int terminal() const { return terminal_; }
  const std::string& name() const { return name_; }

  bool hasEnded();
  // Waits up to `limit` for the program to end by itself; whether it did.
  bool waitForEnd(Duration limit);
  // SIGTERM, then SIGKILL if it still runs after `grace`; returns once it has ended.
  void stop(Duration grace = std::chrono::seconds(2));
  // The exit status once it has ended by itself; -1 for a signal.
  int exitStatus() const { return exitStatus_; }

 private:
  std::string name_;
  pid_t pid_ = -1;
  int terminal_ = -1;
  bool ended_ = false;
  int exitStatus_ = -1;
  Clock::time_point startedAt_;
};

}  // namespace manyfold::bench
