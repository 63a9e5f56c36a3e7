// The scripted front end that every other test stands on: steps come at their tick or when the screen shows
// what they wait for, one step per wait; a script that has ended and a step whose moment never comes both
// end the run instead of hanging it.
#include "frontends/scripted/scripted_device.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/screen_services.h"

namespace manyfold {
namespace {

// The services are built on the device, so `device` has to stay declared above `services`: members
// are constructed in that order. Both are new for every test, with the clock at tick 0.
class ScriptedDeviceTest : public ::testing::Test {
 protected:
  ScriptedDevice device;
  ScreenServices services{device};
};

TEST_F(ScriptedDeviceTest, AStepAtATickComesAtThatTickAndTimeJumpsToIt) {
  device.at(1000).type("A").at(5000).type("B");
  EXPECT_EQ(services.waitForKey(), characterKey('A'));
  EXPECT_EQ(device.now(), 1000);
  // The dwell runs from tick 1000 to 1100 without a key, since the second step is due at 5000; the
  // wait after it skips the remaining 3900 ticks.
  EXPECT_EQ(services.dwell(100), std::nullopt) << "the next step is not due within the dwell";
  EXPECT_EQ(device.now(), 1100);
  EXPECT_EQ(services.waitForKey(), characterKey('B'));
  EXPECT_EQ(device.now(), 5000);
}

TEST_F(ScriptedDeviceTest, AStepThatWaitsForTheScreenComesWhenItIsShownAndItsDelayRunsFromThen) {
  device.when("READY").after(300).type("R");
  EXPECT_EQ(services.dwell(1000), std::nullopt) << "\"READY\" is not on the screen yet";
  EXPECT_EQ(device.now(), 1000);
  services.printText("READY");
  EXPECT_EQ(services.waitForKey(), characterKey('R'));
  // The text appeared at tick 1000, so the delay of 300 ends at 1300; counted from the start of
  // the script it would have been over before the text came.
  EXPECT_EQ(device.now(), 1300);
}

TEST_F(ScriptedDeviceTest, StepsWithoutAMomentComeOneAtEachWait) {
  device.type("AB").type("C");
  // "AB" is a single step, so its two keys are read one after the other before the step with C is
  // due.
  EXPECT_EQ(services.pollKey(), characterKey('A'));
  EXPECT_EQ(services.pollKey(), characterKey('B'));
  EXPECT_EQ(services.pollKey(), characterKey('C')) << "the second step comes at the next look for input";
  EXPECT_TRUE(device.scriptDone());
}

TEST_F(ScriptedDeviceTest, AnEndedScriptEndsTheRunAtTheNextWaitForInput) {
  device.type("A");
  EXPECT_EQ(services.waitForKey(), characterKey('A'));
  EXPECT_THROW(services.waitForKey(), ScriptFinished);
}

TEST_F(ScriptedDeviceTest, AStepWhoseMomentNeverComesEndsTheRunWithTheScreen) {
  // The second argument is the wording that the failure message must carry, next to the text on
  // the screen.
  device.when(shows("NEVER SHOWN"), "the words NEVER SHOWN").type("X");
  services.printText("SOMETHING ELSE");
  try {
    services.waitForKey();
    FAIL() << "the wait did not give up";
  } catch (const ScriptStuck& stuck) {
    const std::string message = stuck.what();
    EXPECT_NE(message.find("the words NEVER SHOWN"), std::string::npos) << message;
    EXPECT_NE(message.find("SOMETHING ELSE"), std::string::npos) << message;
  }
}

TEST_F(ScriptedDeviceTest, AMarkerThatWalksOnGivesUpAfterTheIdleLimit) {
  device.setIdleLimit(10'000);
  device.when("NEVER SHOWN").type("X");
  // Idle time equal to the limit is still allowed; the one tick after it goes over.
  EXPECT_EQ(services.dwell(10'000), std::nullopt);
  EXPECT_THROW(services.dwell(1), ScriptStuck);
}

TEST_F(ScriptedDeviceTest, TheBellAndThePresentedFramesAreCounted) {
  device.recordFrames();
  services.printText("ONE");
  services.beep();
  // Each pause presents one frame, so two prints with a pause after each give two frames, whose
  // rows are indexed from 0.
  services.pause(1);
  services.printText("TWO");
  services.pause(1);
  EXPECT_EQ(device.bellCount(), 1);
  ASSERT_EQ(device.presentedFrames().size(), 2u);
  EXPECT_EQ(device.presentedFrames()[0][0].substr(0, 3), "ONE");
  EXPECT_EQ(device.presentedFrames()[1][2].substr(0, 3), "TWO");
}

}  // namespace
}  // namespace manyfold
