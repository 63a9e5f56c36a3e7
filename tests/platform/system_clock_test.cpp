// The wall clock gives local time: the moment now, moved by the zone's offset.
#include "platform/system_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using namespace std::chrono;

class SystemClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) savedZone = zone;
  }
  void TearDown() override {
    if (savedZone) {
      ::setenv("TZ", savedZone->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

  // How far the clock's local time is ahead of universal time, in a given zone.
  static minutes offsetIn(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    const auto universal = system_clock::now().time_since_epoch();
    const auto local = manyfold::SystemClock{}.now().time_since_epoch();
    return round<minutes>(local - universal);
  }

  std::optional<std::string> savedZone;
};

TEST_F(SystemClockTest, LocalTimeIsUniversalTimeMovedByTheZone) {
  EXPECT_EQ(offsetIn("UTC0"), minutes(0));
  EXPECT_EQ(offsetIn("XXX-2"), hours(2));  // two hours east
  EXPECT_EQ(offsetIn("XXX+5:30"), -hours(5) - minutes(30));
}

}  // namespace
