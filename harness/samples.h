#pragma once
// Repeated measurements of one figure, and what the table says of them: the median, any percentile, and
// the spread from the 5th to the 95th percentile.
#include <cstddef>
#include <vector>

namespace manyfold::bench {

class Samples {
 public:
  void add(double value) { values_.push_back(value); }
  bool empty() const { return values_.empty(); }
  std::size_t count() const { return values_.size(); }
  // Interpolated linearly between the two nearest samples; the samples must not be empty.
  double percentile(double percent) const;
  double median() const { return percentile(50); }
  // The same samples without their signs: how far each one is from zero.
  Samples magnitudes() const;

 private:
  std::vector<double> values_;
};

}  // namespace manyfold::bench
