// Input from outside the front end: a stop at once asked by the teacher's stop ends a typed line and stops
// the lesson as the page's Teacher button does; every key is told; and a wait looks again within a quarter
// of a second, however long it is.
#include "screen/outside_input.h"

#include <gtest/gtest.h>

#include <functional>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"

namespace manyfold {
namespace {

// Asks for a stop once the condition holds, and counts the looks and the keys.
class AskedStop : public OutsideInput {
 public:
  explicit AskedStop(std::function<bool()> when) : when_(std::move(when)) {}
  bool stopAtOnceAsked() override {
    ++looks;
    if (asked || !when_()) return false;
    asked = true;
    return true;
  }
  void keyCame() override { ++keys; }

  int looks = 0;
  int keys = 0;
  bool asked = false;

 private:
  std::function<bool()> when_;
};

TEST(OutsideInputTest, ATeachersStopAtATypingPromptEndsTheLineAndStops) {
  ScriptedLesson run;
  run.device.setIdleLimit(200'000);
  AskedStop outside([&run] { return run.textAt(13, 1).find("BRENAX.03") != std::string::npos; });
  run.screen.setOutsideInput(&outside);
  script::startProgram(run.device);
  run.device.when(showsAt(12, 1, "FOR EXAMPLE")).type("BRENAX.03");
  run.run();
  EXPECT_TRUE(outside.asked);
  EXPECT_EQ(run.state().roster.entry(1).loginName, "BRENAX.03") << "the line ended as ENTER ends it";
  EXPECT_EQ(run.folder.files.size(), 1U) << "the stop saved the score file";
  EXPECT_EQ(run.screen.teacherKeyState(), TeacherKeyState::Blocked);
  EXPECT_EQ(outside.keys, 2 + 9) << "the notice's key, S and the nine letters typed";
}

TEST(OutsideInputTest, AWaitLooksAgainWithinAQuarterOfASecond) {
  ScriptedLesson run;
  constexpr Ticks kIdle = 10 * kTicksPerSecond;
  run.device.setIdleLimit(kIdle);
  AskedStop outside([] { return false; });
  run.screen.setOutsideInput(&outside);
  run.device.when("CAPS LOCK").type("X").when("PRESS S TO START");
  run.run();  // the title waits for S for ever; the script gives up after ten quiet seconds
  EXPECT_GE(outside.looks, static_cast<int>(kIdle / kOutsideInputLook) - 1);
  EXPECT_FALSE(outside.asked);
}

}  // namespace
}  // namespace manyfold
