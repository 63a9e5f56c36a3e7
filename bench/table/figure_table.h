#pragma once
// The table that `make bench` prints: one row per figure, with the program's value and the baseline's from
// the same run, their ratio, the goal and whether it is met. A figure that could not be measured says why.
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "harness/samples.h"

namespace manyfold::bench {

struct Measurement {
  Samples samples;
  std::string failure = "not measured";
};

struct SideBySide {
  Measurement ours;
  Measurement baseline;
};

enum class Statistic { Median, Percentile99, Percentile99OfMagnitude };
enum class Sign { Plain, Shown };

struct Goal {
  enum class Kind { RatioAtMost, ValueAtMost };  // ValueAtMost: the value's magnitude
  Kind kind;
  double limit;
};

struct Row {
  std::string figure;
  std::string unit;
  Statistic statistic;
  const Measurement* ours;
  const Measurement* baseline;
  Goal goal;
  Sign sign = Sign::Plain;
};

void printTable(std::ostream& out, const std::vector<Row>& rows);

// Runs one measuring step. When it fails, the figures it was to fill and has not say why, the reason is
// reported on standard error, and the table goes on.
void attempt(std::initializer_list<Measurement*> figures, const std::function<void()>& step);

}  // namespace manyfold::bench
