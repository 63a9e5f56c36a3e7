/*
 * Formats measured figures as a Markdown table and turns a failed measuring step into an
 * explanation in its cells. valueOf supplies the measured number to the value, ratio and verdict
 * cells, and gives nothing for a measurement without samples, so that a gap does not look like a
 * zero. attempt belongs before printTable, while samples are gathered: it stores the failure text
 * that valueCell later prints.
 */
#include "table/figure_table.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>

#include "table/child_process.h"

namespace manyfold::bench {

namespace {
// Three significant digits or so, as the table's figures deserve.
std::string number(double value, Sign sign) {
  const double size = std::abs(value);
  // Decimals shrink as the value grows: 123.4 becomes 123, 12.34 becomes 12.3 and 0.1234 becomes
  // 0.123. The choice is made before rounding, so 9.996 prints as 10.00.
  const int decimals = size >= 100 ? 0 : size >= 10 ? 1 : size >= 1 ? 2 : 3;
  char text[32];
  std::snprintf(text, sizeof text, sign == Sign::Shown ? "%+.*f" : "%.*f", decimals, value);
  return text;
}

std::optional<double> valueOf(const Measurement& measurement, Statistic statistic) {
  if (measurement.samples.empty()) return std::nullopt;
  switch (statistic) {
    case Statistic::Median: return measurement.samples.median();
    case Statistic::Percentile99: return measurement.samples.percentile(99);
    case Statistic::Percentile99OfMagnitude: return measurement.samples.magnitudes().percentile(99);
  }
  return std::nullopt;
}

// The value with its unit; a median comes with the spread from the 5th to the 95th percentile.
std::string valueCell(const Row& row, const Measurement& measurement) {
  const std::optional<double> value = valueOf(measurement, row.statistic);
  if (!value) return "(" + measurement.failure + ")";
  std::string cell = number(*value, row.sign) + " " + row.unit;
  if (row.statistic == Statistic::Median) {
    cell += " [" + number(measurement.samples.percentile(5), row.sign) + " to " +
            number(measurement.samples.percentile(95), row.sign) + "]";
  }
  return cell;
}

// Ours to the baseline's, for the figures whose goal is such a ratio.
std::optional<double> ratioOf(const Row& row) {
  if (row.goal.kind != Goal::Kind::RatioAtMost) return std::nullopt;
  const auto ours = valueOf(*row.ours, row.statistic);
  const auto baseline = valueOf(*row.baseline, row.statistic);
  // There is no ratio if either side has no samples or the baseline is zero; the table then shows
  // "-" for the ratio and "?" for the verdict.
  if (!ours || !baseline || *baseline == 0) return std::nullopt;
  return *ours / *baseline;
}

std::string goalCell(const Row& row) {
  if (row.goal.kind == Goal::Kind::RatioAtMost) return "at most " + number(row.goal.limit, Sign::Plain) + "x";
  if (row.goal.limit == 0) return "0 " + row.unit;
  return "within " + number(row.goal.limit, Sign::Plain) + " " + row.unit;
}

std::string meetsCell(const Row& row) {
  const auto ours = valueOf(*row.ours, row.statistic);
  if (row.goal.kind == Goal::Kind::RatioAtMost) {
    const auto ratio = ratioOf(row);
    if (!ratio) return "?";
    // The unrounded ratio is compared, so 1.004 against a limit of 1 prints as 1.00x and still
    // says no.
    return *ratio <= row.goal.limit ? "yes" : "no";
  }
  if (!ours) return "?";
  // A value of -3 meets a limit of 5; the baseline plays no part here.
  return std::abs(*ours) <= row.goal.limit ? "yes" : "no";
}

std::string samplesCell(const Row& row) {
  return std::to_string(row.ours->samples.count()) + " / " + std::to_string(row.baseline->samples.count());
}
}  // namespace

void printTable(std::ostream& out, const std::vector<Row>& rows) {
  out << "| figure | manyfold: median [5th to 95th percentile] | baseline | ratio | goal | meets it | samples "
         "(manyfold / baseline) |\n"
      << "|---|---|---|---|---|---|---|\n";
  for (const Row& row : rows) {
    const auto ratio = ratioOf(row);
    out << "| " << row.figure << " | " << valueCell(row, *row.ours) << " | " << valueCell(row, *row.baseline) << " | "
        << (ratio ? number(*ratio, Sign::Plain) + "x" : "-") << " | " << goalCell(row) << " | " << meetsCell(row)
        << " | " << samplesCell(row) << " |\n";
  }
}

void attempt(std::initializer_list<Measurement*> figures, const std::function<void()>& step) {
  try {
    step();
  } catch (const MeasurementFailed& failed) {
    std::cerr << "  not measured: " << failed.reason << '\n';
    for (Measurement* figure : figures) {
      // Samples from an earlier step stay and keep the figure; the reason is stored just where
      // there are none, and a later failure overwrites it.
      if (figure->samples.empty()) figure->failure = failed.reason;
    }
  }
}

}  // namespace manyfold::bench
