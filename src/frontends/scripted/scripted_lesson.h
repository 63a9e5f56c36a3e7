#pragma once
// A whole program on the scripted front end: a fixed wall clock, a folder in memory, and the lesson itself,
// run until the script ends. Tests and benchmarks write the script, run, and read the screen and the records.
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
  LocalTime now() override { return time; }
};

class MemoryFolder : public ScoreFolder {
 public:
  std::map<std::string, std::string> files;
  std::optional<std::string> failure;  // when set, every save fails with this reason

  std::optional<std::string> replaceFile(const std::string& name, std::string_view bytes) override;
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
