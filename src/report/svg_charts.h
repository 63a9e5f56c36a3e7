#pragma once
// The page's bar charts as inline SVG. Every bar is drawn from one figure, the measure its chart is ordered
// by, and has its "of N" printed beside it: a <rect class="bar ..."> with that figure in data-figure (its
// length is the figure times the chart's scale) and a <title> that says what it stands for.
#include <cstddef>
#include <string>
#include <vector>

#include "report/class_figures.h"

namespace manyfold {

inline constexpr std::size_t kItemsInChart = 10;

// A share drawn as a bar: `count` of `of`, with the words of what is counted ("right", "missed").
struct ShareBar {
  std::string label;  // HTML text
  std::string kind;   // the bar's CSS class
  int count = 0;
  int of = 0;
};

// A bar for each share, as long as the share (a full bar is 100%), with "74% (412 of 560)" beside it.
// Empty when there are no bars.
std::string shareChart(const std::vector<ShareBar>& bars, const std::string& description);

// A bar for each of the first items (up to ten), as long as the share of their first tries missed: the
// measure of their order.
std::string hardestItemsChart(const std::vector<ItemRow>& hardestFirst);

// A bar for each accuracy bin, as tall as the number of students in it, with "3 of 28" above it. Empty
// when there are no bins.
std::string accuracySpreadChart(const std::vector<AccuracyBin>& bins);

}  // namespace manyfold
