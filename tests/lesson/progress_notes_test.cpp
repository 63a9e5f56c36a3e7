// The lesson's progress notes: its start-up, the first item's beginning (item 0), the end of every item with
// the student whose turn it was and the score, and the stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"
#include "lesson/lesson.h"

namespace {

namespace script = manyfold::script;

class RecordedProgress : public manyfold::LessonProgress {
 public:
  std::vector<std::string> notes;

  void lessonStarted() override { notes.emplace_back("started"); }
  void itemEnded(const std::string& loginName, const std::string& classSection, int item, long long score) override {
    notes.push_back(loginName + " " + classSection + " item " + std::to_string(item) + " score " +
                    std::to_string(score));
  }
  void lessonStopped() override { notes.emplace_back("stopped"); }
};

TEST(ProgressNotesTest, EachItemsEndAndTheStopAreNoted) {
  manyfold::ScriptedLesson run;
  RecordedProgress progress;
  run.lesson.progress = &progress;
  script::beginLesson(run.device);
  script::answerItemsRight(run.device, 1, 2);
  run.device.when(script::markerOn(script::Question::Spelling, 1)).teacherKey();
  run.run();
  const std::vector<std::string> expected = {"started", "BRENAX.0 OPA item 0 score 0", "BRENAX.0 OPA item 1 score 3",
                                             "BRENAX.0 OPA item 2 score 6", "stopped"};
  EXPECT_EQ(progress.notes, expected);
}

}  // namespace
