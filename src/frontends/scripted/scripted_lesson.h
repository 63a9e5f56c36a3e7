#pragma once
// A whole program on the scripted front end: a fixed wall clock, a folder in memory, and the lesson itself,
// run until the script ends. Tests and benchmarks write the script, run, and read the screen and the records.
#include <cstddef>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "frontends/scripted/scripted_device.h"
#include "lesson/lesson.h"

namespace manyfold {

class FixedClock : public WallClock {
 public:
  LocalTime time{};
  int readings = 0;
  LocalTime now() override {
    ++readings;
    return time;
  }
};

// A folder in memory whose files a test reads directly, with the faults of a real disk to switch on.
class MemoryFolder : public ScoreFolder {
 public:
  std::map<std::string, std::string> files;
  std::optional<std::string> createFailure;  // creating a file fails, as in a read-only folder
  std::optional<std::size_t> freeBytes;       // the disk is full once this many more bytes are written
  std::optional<std::string> flushFailure;
  std::optional<std::string> renameFailure;

  CreatedFile createTemporary(const std::string& name) override;
  std::optional<std::string> renameOver(const std::string& from, const std::string& to) override;
  void remove(const std::string& name) override;
};

class ScriptedLesson {
 public:
  ScriptedDevice device;
  ScreenServices screen{device};
  FixedClock clock;
  MemoryFolder folder;
  std::ostringstream errors;
  Lesson lesson{screen, clock, folder, errors, {}};

  // Runs the program until the teacher ends it, or until the script ends (then nothing is returned).
  std::optional<LessonEnd> run();

  const LessonState& state() const { return lesson.state; }
  std::string row(int number) const { return screen.screen().rowText(number); }
  // The text of a row from a column on, with the trailing blanks removed.
  std::string textAt(int row, int column) const;
};

}  // namespace manyfold
