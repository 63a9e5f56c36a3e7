/*
 * Answers percentiles from a sorted copy, so the stored samples keep the order they were added in,
 * and derives a second set holding their absolute values.
 */
#include "harness/samples.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace manyfold::bench {

double Samples::percentile(double percent) const {
  assert(!values_.empty() && "a percentile of no samples");
  std::vector<double> sorted = values_;
  std::ranges::sort(sorted);
  // With four samples, 50 percent gives position 1.5, halfway between the second and the third.
  const double position = std::clamp(percent, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(position));
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  const double fraction = position - static_cast<double>(below);
  return sorted[below] + (sorted[above] - sorted[below]) * fraction;
}

Samples Samples::magnitudes() const {
  Samples sizes;
  for (const double value : values_) sizes.add(std::abs(value));
  return sizes;
}

}  // namespace manyfold::bench
