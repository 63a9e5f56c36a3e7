// The wall clock's twin gives the time a test set, as often as it is read, and counts the readings.
#include "seams/fixed_clock.h"

#include <gtest/gtest.h>

namespace manyfold {
namespace {

TEST(FixedClock, GivesTheTimeSetAndCountsEveryReading) {
  using namespace std::chrono;
  FixedClock clock;
  EXPECT_EQ(clock.now(), LocalTime{});
  clock.time = LocalTime{local_days{1997y / April / 2} + 10h + 20min + 30s};
  EXPECT_EQ(clock.now(), clock.time);
  EXPECT_EQ(clock.now(), clock.time);
  EXPECT_EQ(clock.readings, 3);
}

}  // namespace
}  // namespace manyfold
