#pragma once
// The page's two bar charts as inline SVG: the hardest items with a bar for each question, and how the
// students' scores spread over the class. Every bar is a <rect class="bar ..."> with its count in
// data-count and a <title> that says what it stands for.
#include <cstddef>
#include <string>
#include <vector>

#include "report/class_figures.h"

namespace manyfold {

inline constexpr std::size_t kItemsInChart = 10;

// Three bars for each of the first items (up to ten): how many students missed the spelling, the
// pronunciation and the sentence at the first try. Empty when there are no items.
std::string hardestItemsChart(const std::vector<ItemRow>& hardestFirst);

// A bar for each bin of scores, as tall as the number of students in it. Empty when there are no bins.
std::string scoreSpreadChart(const std::vector<ScoreBin>& bins);

}  // namespace manyfold
