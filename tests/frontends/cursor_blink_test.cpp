// The input cursor's blink: shown at once in every new cell, then off and on each half period, and no
// wake-up without a cursor.
#include "frontends/window/cursor_blink.h"

#include <gtest/gtest.h>

namespace manyfold {
namespace {

using Clock = CursorBlink::Clock;
using std::chrono::milliseconds;

// Any fixed moment would do, since the tests pass every time in and count from this one.
const Clock::time_point kStart{std::chrono::seconds(100)};
// Converted once to the clock's own unit, so that multiples of it can be added to the time points
// exactly.
const auto kHalf = std::chrono::duration_cast<Clock::duration>(kBlinkHalfPeriod);

TEST(CursorBlink, ShowsAtOnceInEachNewCellAndBlinksEveryHalfPeriod) {
  struct Case {
    const char* name;
    Clock::duration at;
    bool shown;
    // Counted from the cursor's arrival at kStart, not from the moment asked about.
    Clock::duration nextChange;
  };
  // Even half periods show the cursor and odd ones hide it. After 41 half periods and a
  // millisecond it is hidden, and the next change is the end of that period, at 42. A boundary
  // already belongs to the period it begins.
  const Case cases[] = {
      {"as it comes", Clock::duration::zero(), true, kHalf},
      {"just before the first half period ends", kHalf - milliseconds(1), true, kHalf},
      {"in the second half period", kHalf, false, 2 * kHalf},
      {"on again", 2 * kHalf + milliseconds(5), true, 3 * kHalf},
      {"many periods later", 41 * kHalf + milliseconds(1), false, 42 * kHalf},
  };
  for (const Case& testCase : cases) {
    CursorBlink blink;
    blink.follow(CellPosition{22, 3}, kStart);
    const std::optional<CellPosition> expected = testCase.shown ? std::optional(CellPosition{22, 3}) : std::nullopt;
    EXPECT_EQ(blink.underlineAt(kStart + testCase.at), expected) << testCase.name;
    EXPECT_EQ(blink.nextChange(kStart + testCase.at), kStart + testCase.nextChange) << testCase.name;
  }
}

TEST(CursorBlink, ANewCellStartsTheBlinkAgainAndTheSameCellKeepsIt) {
  CursorBlink blink;
  blink.follow(CellPosition{22, 3}, kStart);
  // Following the same cell again must not restart the period, or the cursor would be shown here.
  blink.follow(CellPosition{22, 3}, kStart + kHalf);
  EXPECT_FALSE(blink.underlineAt(kStart + kHalf)) << "still the same cell: the blink goes on";
  blink.follow(CellPosition{22, 4}, kStart + kHalf);
  EXPECT_EQ(blink.underlineAt(kStart + kHalf), (CellPosition{22, 4})) << "a typed letter: shown at once";
  // The new cell's period counts from its own arrival at one half period, so it ends at two.
  EXPECT_EQ(blink.nextChange(kStart + kHalf), kStart + 2 * kHalf);
}

TEST(CursorBlink, WithoutACursorNothingShowsAndNothingWakes) {
  CursorBlink blink;
  EXPECT_FALSE(blink.underlineAt(kStart));
  // The greatest time point stands for no change to wait for.
  EXPECT_EQ(blink.nextChange(kStart), Clock::time_point::max());
  blink.follow(CellPosition{5, 1}, kStart);
  // Taking the cursor away ends a blink that was still in its shown half.
  blink.follow(std::nullopt, kStart + milliseconds(10));
  EXPECT_FALSE(blink.underlineAt(kStart + milliseconds(10))) << "the line was entered";
  EXPECT_EQ(blink.nextChange(kStart + milliseconds(10)), Clock::time_point::max());
}

}  // namespace
}  // namespace manyfold
