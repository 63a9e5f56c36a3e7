#pragma once
// What the pause probe and the deadline-wait baseline share: the plan of waits on their command line (the
// results file, then LENGTH:COUNT pairs, each length in the program's own unit) and the results file, one
// wait a line with its nominal and its real length in nanoseconds.
#include <charconv>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace manyfold::bench {

struct PlannedWaits {
  long long length = 0;
  int count = 0;
};

struct WaitPlan {
  std::string results;
  std::vector<PlannedWaits> waits;
};

struct TimedWait {
  std::chrono::nanoseconds nominal;
  std::chrono::nanoseconds real;
};
using WaitTimes = std::vector<TimedWait>;

// The plan from argv[first] on; nothing when it is malformed.
inline std::optional<WaitPlan> parseWaitPlan(int argc, char** argv, int first) {
  if (argc < first + 2) return std::nullopt;
  WaitPlan plan{argv[first], {}};
  for (int index = first + 1; index < argc; ++index) {
    const std::string_view text(argv[index]);
    const std::size_t colon = text.find(':');
    PlannedWaits waits;
    if (colon == std::string_view::npos ||
        std::from_chars(text.data(), text.data() + colon, waits.length).ptr != text.data() + colon ||
        std::from_chars(text.data() + colon + 1, text.data() + text.size(), waits.count).ptr !=
            text.data() + text.size() ||
        waits.length <= 0 || waits.count <= 0) {
      return std::nullopt;
    }
    plan.waits.push_back(waits);
  }
  return plan;
}

inline bool writeWaitTimes(const std::string& path, const WaitTimes& times) {
  std::ofstream file(path);
  for (const TimedWait& wait : times) file << wait.nominal.count() << ' ' << wait.real.count() << '\n';
  return static_cast<bool>(file.flush());
}

}  // namespace manyfold::bench
