#pragma once
// Lessons played for real on the scripted front end and saved, for the report's tests: a plan of answers
// for each item, played at a given time, gives the one score file the lesson saves.
#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "harness/made_up_class.h"

namespace manyfold::testing {

// A lesson of `items` items, each answered as `answer` gives it.
inline script::LessonPlan lessonOf(const std::string& login, const std::string& section, int items,
                                   const std::function<script::ItemAnswers(int)>& answer) {
  script::LessonPlan plan;
  plan.loginName = login;
  plan.classSection = section;
  for (int slot = 1; slot <= items; ++slot) plan.items.push_back(answer(slot));
  return plan;
}

// The file a lesson saves when played at `when`: its name and bytes.
inline std::pair<std::string, std::string> playedAt(const script::LessonPlan& plan, LocalTime when) {
  ScriptedLesson run;
  run.clock.time = when;
  script::playLesson(run.device, plan);
  run.run();
  return *run.folder.files.begin();
}

}  // namespace manyfold::testing
