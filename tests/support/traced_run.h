#pragma once
// A program run under strace, for the tests that hold a writer's system calls to their order (the flush of
// a file before it takes its name) and that make one call fail: the program's status, its output, and the
// calls it made, one per line with the paths of their descriptors (strace -y).
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness/temporary_folder.h"
#include "support/command_output.h"

namespace manyfold::testing {

struct TracedRun {
  int status = -1;
  std::string out;
  std::string errors;
  std::vector<std::string> calls;
};

// The `invocation`th call of `call` (counted from 1, for each call on its own) fails with `error` ("EIO"),
// and with `onward` every one after it too.
struct InjectedFailure {
  std::string call;
  int invocation = 1;
  std::string error = "EIO";
  bool onward = false;
};

inline std::string shellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (const char character : word) quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
  return quoted + "'";
}

// Runs `command` under strace, tracing the system calls `calls` ("write,fsync,rename"), with `input` on its
// standard input.
inline TracedRun runTraced(const std::vector<std::string>& command, const std::string& calls,
                           const std::optional<InjectedFailure>& failure = std::nullopt,
                           const std::string& input = "") {
  TemporaryFolder scratch{"manyfold-trace"};
  std::ofstream(scratch.path() / "in", std::ios::binary) << input;
  const std::filesystem::path trace = scratch.path() / "trace";
  // LeakSanitizer cannot work under ptrace; the test build's other checks still do.
  std::string line =
      "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -y -o " + shellQuoted(trace.string()) + " -e trace=" + calls;
  if (failure) {
    line += " -e inject=" + failure->call + ":error=" + failure->error +
            ":when=" + std::to_string(failure->invocation) + (failure->onward ? "+" : "");
  }
  line += " --";
  for (const std::string& word : command) line += " " + shellQuoted(word);
  line += " <" + shellQuoted((scratch.path() / "in").string());
  line +=
      " >" + shellQuoted((scratch.path() / "out").string()) + " 2>" + shellQuoted((scratch.path() / "errors").string());
  TracedRun run;
  const int status = std::system(line.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = contentsOf(scratch.path() / "out");
  run.errors = contentsOf(scratch.path() / "errors");
  std::istringstream lines(contentsOf(trace));
  for (std::string call; std::getline(lines, call);) run.calls.push_back(call);
  return run;
}

// Whether strace is there and may trace here (a container may forbid ptrace); the reason when not.
inline std::optional<std::string> whyNoTracing() {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) return "strace is not installed";
  if (runTraced({"true"}, "none").status != 0) return "strace may not trace here (ptrace is not allowed)";
  return std::nullopt;
}

// The numbers (from 1) of the calls of `call` in the trace whose lines hold `part` too, as strace counts
// them for a failure injected at one.
inline std::vector<int> invocationsOf(const std::vector<std::string>& calls, const std::string& call,
                                      const std::string& part = "") {
  std::vector<int> numbers;
  int number = 0;
  for (const std::string& line : calls) {
    if (line.find(" " + call + "(") == std::string::npos) continue;
    ++number;
    if (line.find(part) != std::string::npos) numbers.push_back(number);
  }
  return numbers;
}

}  // namespace manyfold::testing
