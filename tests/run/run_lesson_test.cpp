// A request to close (the window closed, SIGTERM, SIGHUP, SIGQUIT) at any step of a lesson: the stage loop
// saves the lesson as far as it had come, as a stop would, and ends; a save that fails ends it with the
// report.
#include "run/run_lesson.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"

namespace manyfold {
namespace {

using script::Question;

// The log line of slot `slot` in a score file, counting the header as line 0.
std::string fileLine(const std::string& file, int slot) {
  std::size_t start = 0;
  for (int line = 0; line < slot; ++line) start = file.find("\r\n", start) + 2;
  return file.substr(start, file.find("\r\n", start) - start);
}

TEST(RunLessonTest, ACloseRequestAtAnyStepSavesTheLessonAsFarAsItCameAndEnds) {
  const std::string seed = script::logSeed(1);
  struct Case {
    const char* step;
    std::function<void(ScriptedDevice&)> steps;
    std::string fileName;
    std::string logLine;  // of slot 1
    std::string scoreGroup;
  };
  const Case cases[] = {
      {"at the title, before anyone signed in",
       [](ScriptedDevice& device) { device.when("CAPS LOCK").type(" ").when("PRESS S TO START").closeRequest(); },
       ".KVX", "", ""},
      {"during a dwell of the spelling marker",
       [](ScriptedDevice& device) {
         script::beginLesson(device);
         device.when(script::markerOn(Question::Spelling, 2)).closeRequest();
       },
       "ABRENAX.KVX", seed, "OVERALL SCORES FOR BRENAX.0:  0"},
      {"while a sentence answer is typed, before its ENTER",
       [](ScriptedDevice& device) {
         script::beginLesson(device);
         script::chooseOnMarker(device, Question::Spelling, 1);
         script::chooseOnMarker(device, Question::Pronunciation, 3);
         device.when(script::sentencePrompt()).type("BEACH").closeRequest();
       },
       "ABRENAX.KVX", seed + " 1 RIGHT// 3 RIGHT//", "OVERALL SCORES FOR BRENAX.0:  2"},
      {"as the next item begins",
       [](ScriptedDevice& device) {
         script::beginLesson(device);
         script::answerItemRight(device, 1);
         device.when(showsAt(10, 15, "GRASS")).closeRequest();
       },
       "ABRENAX.KVX", script::rightAtFirstTryLogLine(1), "OVERALL SCORES FOR BRENAX.0:  3"},
  };
  for (const Case& c : cases) {
    ScriptedLesson run;
    c.steps(run.device);
    EXPECT_EQ(run.run(), LessonEnd::ReturnToSystem) << c.step;
    EXPECT_TRUE(run.device.scriptDone()) << c.step;
    EXPECT_EQ(run.clock.readings, 1) << c.step;
    ASSERT_EQ(run.folder.files.count(c.fileName), 1u) << c.step;
    const std::string& file = run.folder.files.at(c.fileName);
    EXPECT_TRUE(fileLine(file, 0).ends_with(std::string(40, ' ') + c.scoreGroup))
        << c.step << ": " << fileLine(file, 0);
    EXPECT_EQ(fileLine(file, 1), c.logLine) << c.step;
    EXPECT_EQ(run.errors.str(), "") << c.step;
  }
}

TEST(RunLessonTest, ACloseRequestWhoseSaveFailsEndsWithTheReport) {
  ScriptedLesson run;
  run.folder.freeBytes = 10;
  script::beginLesson(run.device);
  run.device.when(script::markerOn(Question::Spelling, 1)).closeRequest();
  EXPECT_EQ(run.run(), LessonEnd::FailureReported);
  EXPECT_EQ(run.errors.str(),
            "manyfold: the score file \"ABRENAX.KVX\" was not saved in the folder /school/class: No space left on "
            "device\n");
  EXPECT_TRUE(run.folder.files.empty()) << "the part written is gone with the temporary file";
}

}  // namespace
}  // namespace manyfold
