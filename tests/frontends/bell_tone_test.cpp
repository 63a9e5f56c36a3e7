// The bell's samples: an 800 Hz square tone of a quarter second at whatever rate the sound device runs.
#include "frontends/shared/bell_tone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace manyfold {
namespace {

TEST(BellToneTest, AQuarterSecondOf800HzSquareWaveAtEveryRate) {
  for (const int rate : {48000, 44100, 22050, 8000}) {
    const std::vector<std::int16_t> samples = bellSamples(rate);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(rate / 4)) << rate;
    ASSERT_EQ(samples.front(), kBellLevel) << rate;
    // Runs of equal samples are the half-periods: 400 of them in a quarter second, each 1/1600 s long.
    std::vector<int> runs{1};
    for (std::size_t index = 1; index < samples.size(); ++index) {
      ASSERT_TRUE(samples[index] == kBellLevel || samples[index] == -kBellLevel) << rate << " sample " << index;
      if (samples[index] == samples[index - 1]) {
        ++runs.back();
      } else {
        runs.push_back(1);
      }
    }
    EXPECT_EQ(runs.size(), 400u) << rate;
    const double halfPeriod = rate / 1600.0;
    for (std::size_t run = 0; run < runs.size(); ++run) {
      EXPECT_LT(std::abs(runs[run] - halfPeriod), 1.0) << rate << " half-period " << run;
    }
  }
}

}  // namespace
}  // namespace manyfold
