#pragma once
// The two things the score file needs from outside the program: the wall clock and the folder the file
// goes into. The real ones live in platform/; tests put a fixed clock and a folder of their own in place.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace manyfold {

// A local date and time of day, to the millisecond.
using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual LocalTime now() = 0;
};

class ScoreFolder {
 public:
  virtual ~ScoreFolder() = default;
  // Puts `bytes` in the folder under `name`, replacing any file there. Returns what went wrong, in words a
  // teacher can act on, or nothing when the file was written.
  virtual std::optional<std::string> replaceFile(const std::string& name, std::string_view bytes) = 0;
};

}  // namespace manyfold
