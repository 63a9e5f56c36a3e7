#pragma once
// Who is doing the lesson now: the progress notes that the pages send at the end of each item, kept only
// in memory (the score files stay the record). A note names its lesson by a random id the page made; a
// lesson that ended, or that has said nothing for a long time, leaves the board.
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scorefile/upload_protocol.h"

namespace manyfold {

struct ProgressNote {
  std::string lesson;
  bool ended = false;
  std::string login;
  std::string section;
  int item = 0;
  long long score = 0;
};

struct ReadNote {
  std::optional<ProgressNote> note;
  std::string problem;
};

// The note in a request's body (JSON), or why it is not one.
ReadNote readProgressNote(std::string_view body);

struct LessonUnderWay {
  std::string login;
  std::string section;
  int item = 0;
  long long score = 0;
  std::chrono::steady_clock::duration sinceLastAnswer{};
};

class ProgressBoard {
 public:
  using Clock = std::chrono::steady_clock;

  void note(const ProgressNote& note, Clock::time_point now);
  // Every lesson under way, by login name and section.
  std::vector<LessonUnderWay> underWay(Clock::time_point now) const;
  // Grows with every change, so that a watcher knows when to look again.
  unsigned long long changes() const;

 private:
  struct Entry {
    ProgressNote last;
    Clock::time_point noted;
  };
  void forgetStale(Clock::time_point now);

  mutable std::mutex guard_;
  std::map<std::string, Entry> lessons_;
  unsigned long long changes_ = 0;
};

}  // namespace manyfold
