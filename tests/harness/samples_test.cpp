// The bench table's statistics: percentiles between samples, the median and the samples' sizes.
#include "harness/samples.h"

#include <gtest/gtest.h>

namespace {

using manyfold::bench::Samples;

// Adds the values in the order given, so a test can hand them over unsorted.
Samples samplesOf(std::initializer_list<double> values) {
  Samples samples;
  for (const double value : values) samples.add(value);
  return samples;
}

TEST(SamplesTest, PercentilesLieBetweenTheNearestSamples) {
  const Samples samples = samplesOf({4, 1, 3, 2, 5});
  EXPECT_DOUBLE_EQ(samples.median(), 3);
  EXPECT_DOUBLE_EQ(samples.percentile(0), 1);
  EXPECT_DOUBLE_EQ(samples.percentile(100), 5);
  // Five sorted samples have ranks 0 to 4: 95 % of 4 is rank 3.8, which lies 0.8 of the way from 4
  // to 5.
  EXPECT_DOUBLE_EQ(samples.percentile(95), 4.8);
  EXPECT_DOUBLE_EQ(samplesOf({1, 2}).median(), 1.5);
  EXPECT_DOUBLE_EQ(samplesOf({7}).percentile(99), 7);
}

TEST(SamplesTest, MagnitudesDropTheSigns) {
  // The magnitudes are 3, 1, 0.5 and 2, so the least comes from -0.5 and the greatest from -3.
  const Samples samples = samplesOf({-3, 1, -0.5, 2}).magnitudes();
  EXPECT_DOUBLE_EQ(samples.percentile(0), 0.5);
  EXPECT_DOUBLE_EQ(samples.percentile(100), 3);
}

}  // namespace
