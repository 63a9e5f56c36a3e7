// The teacher key's life: cleared, armed, blocked; a press remembered and served at the next polling point.
#include "screen/teacher_key.h"

#include <gtest/gtest.h>

#include "frontends/scripted/scripted_device.h"
#include "screen/screen_services.h"

namespace manyfold {
namespace {

// Serving uses up the press, so the second serve in each case is false. In the blocked case arm
// runs first, which shows that block overrides it.
TEST(TeacherKey, IsServedOnlyWhileArmed) {
  struct Case {
    const char* name;
    bool arm, block;
    bool served;
  };
  const Case cases[] = {
      {"cleared", false, false, false},
      {"armed", true, false, true},
      {"blocked", true, true, false},
  };
  for (const Case& c : cases) {
    TeacherKey key;
    if (c.arm) key.arm();
    if (c.block) key.block();
    key.press();
    EXPECT_EQ(key.serve(), c.served) << c.name;
    EXPECT_FALSE(key.serve()) << c.name << ": served twice";
  }
}

TEST(TeacherKey, SeveralPressesAreOneAndStartUpForgetsThem) {
  TeacherKey key;
  key.arm();
  key.press();
  key.press();
  EXPECT_TRUE(key.serve());
  // Serving blocks the key by itself, so a later press cannot interrupt the handling of the first.
  EXPECT_EQ(key.state(), TeacherKeyState::Blocked);
  key.press();
  EXPECT_FALSE(key.serve());
  // A press on a blocked key is remembered though it is not served; clear then forgets it together
  // with the state.
  EXPECT_TRUE(key.pending());  // waits for a handler that never returns
  key.clear();
  EXPECT_FALSE(key.pending());
  EXPECT_EQ(key.state(), TeacherKeyState::Cleared);
}

class ArmedTeacherKey : public ::testing::Test {
 protected:
  // The body runs after the members below have been built, so services can be used here although
  // it is declared later.
  ArmedTeacherKey() { services.armTeacherKey(); }
  ScriptedDevice device;
  ScreenServices services{device};
};

TEST_F(ArmedTeacherKey, APressDuringAPauseIsServedAtItsTick) {
  // The second press comes ten ticks after the first and stays waiting while the key is blocked.
  device.at(120).teacherKey().at(130).teacherKey();
  try {
    services.pause(500);
    FAIL() << "the pause was not interrupted";
  } catch (const LessonInterrupt& interrupt) {
    EXPECT_EQ(interrupt.reason, LessonInterrupt::Reason::TeacherKey);
  }
  EXPECT_EQ(device.now(), 120);
  EXPECT_EQ(services.teacherKeyState(), TeacherKeyState::Blocked);
  // The second press finds the key blocked: never served.
  services.pause(5000);
  // 120 + 5000: the pause ran its full length although a press was waiting.
  EXPECT_EQ(device.now(), 5120);
}

TEST_F(ArmedTeacherKey, APressWhileALineIsTypedIsServedAfterEnterWithTheLineGiven) {
  // The press falls between B and C, yet it neither breaks off the line nor leaves a character in
  // it. The interrupt waits for the polling point after the line is returned.
  device.type("AB").teacherKey().type("C\r");
  EXPECT_EQ(services.inputLine(""), "ABC");
  EXPECT_THROW(services.pollingPoint(), LessonInterrupt);
}

TEST_F(ArmedTeacherKey, APressNeverReachesTheKeyReads) {
  device.at(0).type("a").at(0).teacherKey();
  EXPECT_EQ(services.pollKey(), characterKey('a'));
  // The press comes out as an interrupt and not as a key. It is used up by that, so the next poll
  // finds nothing.
  EXPECT_THROW(services.pollKey(), LessonInterrupt);
  EXPECT_EQ(services.pollKey(), std::nullopt);
}

TEST_F(ArmedTeacherKey, ACloseRequestIsServedEvenWhileALineIsTyped) {
  // No ENTER is queued, so only the interrupt can end the line. A teacher key would have waited
  // for ENTER here; a request to close does not.
  device.type("AB").closeRequest();
  try {
    services.inputLine("");
    FAIL() << "the line input was not interrupted";
  } catch (const LessonInterrupt& interrupt) {
    EXPECT_EQ(interrupt.reason, LessonInterrupt::Reason::CloseRequest);
  }
}

}  // namespace
}  // namespace manyfold
