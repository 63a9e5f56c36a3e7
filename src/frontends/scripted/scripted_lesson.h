#pragma once
// A whole program on the scripted front end: a fixed wall clock, a folder in memory, a program menu that is
// there, and the lesson itself, run until the script ends. Tests and benchmarks write the script, run, and read the
// screen and the records.
#include <optional>
#include <sstream>
#include <string>

#include "frontends/scripted/scripted_device.h"
#include "lesson/lesson.h"
#include "run/run_lesson.h"
#include "seams/error_report.h"
#include "seams/fixed_clock.h"
#include "seams/listed_programs.h"
#include "seams/memory_folder.h"

namespace manyfold {

class ScriptedLesson {
 public:
  ScriptedLesson() = default;
  // The lesson saves into `scoreFolder` (a real one on disk) instead of the folder in memory.
  explicit ScriptedLesson(ScoreFolder& scoreFolder) : lesson{screen, clock, scoreFolder, programs, errorReport, {}} {}
  ScriptedLesson(const ScriptedLesson&) = delete;
  ScriptedLesson& operator=(const ScriptedLesson&) = delete;

  ScriptedDevice device;
  ScreenServices screen{device};
  FixedClock clock;
  MemoryFolder folder;
  ListedPrograms programs{{{kProgramMenuName, "/usr/bin/VORNEXA"}}};
  std::ostringstream errors;
  StreamErrorReport errorReport{errors};
  Lesson lesson{screen, clock, folder, programs, errorReport, {}};

  // Runs the program from `first` until the teacher ends it, or until the script ends (then nothing is
  // returned).
  std::optional<LessonEnd> run(Stage first = Stage::StartUp);

  const LessonState& state() const { return lesson.state; }
  std::string row(int number) const { return screen.screen().rowText(number); }
  // The text of a row from a column on, with the trailing blanks removed.
  std::string textAt(int row, int column) const;
};

}  // namespace manyfold
