// The real front ends' clock: ticks that never go back, the moments deadlines come, and waits that never end
// before their deadline.
#include "frontends/shared/tick_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace manyfold {
namespace {

using std::chrono::microseconds;

// Checks how integer ticks, steady_clock moments and remaining waits are converted into one
// another. The first two tests each build a TickClock and hold its readings between bounds,
// because real time passes between any two calls. The last two run fixed tables through free
// functions and need no clock.
TEST(TickClock, CountsForwardAndGivesTheTimeLeftUntilADeadline) {
  const TickClock clock;
  const Ticks first = clock.now();
  EXPECT_GE(first, 0);
  EXPECT_GE(clock.now(), first);
  EXPECT_EQ(clock.timeUntil(kNoDeadline), std::nullopt);
  EXPECT_EQ(clock.timeUntil(first - 1), microseconds(0)) << "a deadline that has passed";
  // The deadline is worked out before timeUntil looks at the time, so no more than a second can be
  // left. The 900 ms floor lets the test thread lose almost 100 ms between the two calls.
  const auto left = clock.timeUntil(clock.now() + kTicksPerSecond);
  ASSERT_TRUE(left.has_value());
  EXPECT_LE(*left, std::chrono::seconds(1));
  EXPECT_GT(*left, std::chrono::milliseconds(900));
}

TEST(TickClock, GivesTheMomentATickComes) {
  const TickClock clock;
  EXPECT_EQ(clock.momentOf(kNoDeadline), std::nullopt);
  const auto first = clock.momentOf(100);
  const auto later = clock.momentOf(100 + kTicksPerSecond);
  ASSERT_TRUE(first && later);
  EXPECT_EQ(*later - *first, std::chrono::seconds(1));
  // The tick now came at or before this moment, and the next one comes after it.
  const Ticks now = clock.now();
  // Must be read between the two clock readings. The clock is read again below, after this moment,
  // so the tick following that reading is still to come even if a tick boundary passed meanwhile;
  // the older reading plus one could already lie in the past.
  const auto moment = std::chrono::steady_clock::now();
  EXPECT_LE(*clock.momentOf(now), moment);
  EXPECT_GT(*clock.momentOf(clock.now() + 1), moment);
}

TEST(MonotonicTime, SplitsAMomentIntoSecondsAndNanoseconds) {
  using std::chrono::nanoseconds;
  struct Case {
    nanoseconds sinceBoot;
    time_t seconds;
    long nanosecondsPart;
  };
  const Case cases[] = {{nanoseconds(0), 0, 0},
                        {nanoseconds(1), 0, 1},
                        {nanoseconds(999'999'999), 0, 999'999'999},
                        {nanoseconds(1'500'000'000), 1, 500'000'000},
                        {std::chrono::hours(100), 360'000, 0}};
  for (const Case& c : cases) {
    const timespec time = monotonicTime(std::chrono::steady_clock::time_point(c.sinceBoot));
    EXPECT_EQ(time.tv_sec, c.seconds) << c.sinceBoot.count() << " ns";
    EXPECT_EQ(time.tv_nsec, c.nanosecondsPart) << c.sinceBoot.count() << " ns";
  }
}

// Rounding down would end a wait early: 1001 us must give 2 ms, as 1 ms falls 1 us short. A wait
// of 30 hours comes back as one hour, so a caller has to look at its deadline again after waking.
TEST(MillisecondsCovering, RoundsUpAndCapsAnHour) {
  struct Case {
    std::optional<microseconds> wait;
    int milliseconds;
  };
  const Case cases[] = {
      {std::nullopt, -1},
      {microseconds(0), 0},
      {microseconds(1), 1},
      {microseconds(40), 1},
      {microseconds(999), 1},
      {microseconds(1000), 1},
      {microseconds(1001), 2},
      {std::chrono::hours(1), 3'600'000},
      {std::chrono::hours(30), 3'600'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(millisecondsCovering(c.wait), c.milliseconds) << (c.wait ? c.wait->count() : -1) << " us";
  }
}

}  // namespace
}  // namespace manyfold
