// The charts' geometry: fixed view boxes that the page scales to its width, bars scaled to the largest count.
#include "report/svg_charts.h"

#include <algorithm>
#include <cstdio>

#include "report/report_text.h"

namespace manyfold {

namespace {
constexpr double kChartWidth = 640;
constexpr double kLabelWidth = 120;  // the items' names, left of their bars
constexpr double kCountWidth = 30;   // room for the count after the longest bar
constexpr double kBarHeight = 9;
constexpr double kItemGap = 8;
constexpr double kLegendHeight = 22;

struct QuestionBar {
  const char* name;  // the CSS class and the legend's word
  const char* words;
  FirstTries ItemRow::*tries;
};
constexpr QuestionBar kQuestionBars[] = {{"spelling", "the spelling", &ItemRow::spelling},
                                         {"pronunciation", "the pronunciation", &ItemRow::pronunciation},
                                         {"sentence", "the sentence", &ItemRow::sentence}};

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string rect(const std::string& classes, int count, double x, double y, double width, double height,
                 const std::string& title) {
  return "<rect class=\"bar " + classes + "\" data-count=\"" + std::to_string(count) + "\" x=\"" + number(x) +
         "\" y=\"" + number(y) + "\" width=\"" + number(width) + "\" height=\"" + number(height) + "\"><title>" +
         title + "</title></rect>\n";
}

std::string text(double x, double y, const std::string& anchor, const std::string& content) {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\">" + content +
         "</text>\n";
}

std::string svgStart(double height, const std::string& label) {
  return "<svg viewBox=\"0 0 " + number(kChartWidth) + " " + number(height) + "\" role=\"img\" aria-label=\"" + label +
         "\">\n";
}

std::string legend() {
  std::string svg;
  double x = kLabelWidth;
  for (const QuestionBar& bar : kQuestionBars) {
    svg += "<rect class=\"key " + std::string(bar.name) + "\" x=\"" + number(x) + "\" y=\"4\" width=\"12\" height=\"" +
           number(kBarHeight) + "\"/>\n";
    svg += text(x + 16, 12, "start", bar.name);
    x += 130;
  }
  return svg;
}
}  // namespace

std::string hardestItemsChart(const std::vector<ItemRow>& hardestFirst) {
  const std::size_t shown = std::min(hardestFirst.size(), kItemsInChart);
  if (shown == 0) return "";
  int largest = 1;
  for (std::size_t index = 0; index < shown; ++index) {
    for (const QuestionBar& bar : kQuestionBars) largest = std::max(largest, (hardestFirst[index].*bar.tries).missed());
  }
  const double barRoom = kChartWidth - kLabelWidth - kCountWidth;
  const double groupHeight = 3 * kBarHeight + kItemGap;
  std::string svg = svgStart(kLegendHeight + static_cast<double>(shown) * groupHeight,
                             "The hardest items: students who missed each question at the first try");
  svg += legend();
  for (std::size_t index = 0; index < shown; ++index) {
    const ItemRow& item = hardestFirst[index];
    const double top = kLegendHeight + static_cast<double>(index) * groupHeight;
    const std::string name = std::to_string(item.slot) + " " + htmlText(item.singular);
    svg += text(kLabelWidth - 6, top + 1.5 * kBarHeight + 4, "end", name);
    for (std::size_t question = 0; question < std::size(kQuestionBars); ++question) {
      const QuestionBar& bar = kQuestionBars[question];
      const FirstTries& tries = item.*bar.tries;
      const double y = top + static_cast<double>(question) * kBarHeight;
      const double width = barRoom * tries.missed() / largest;
      svg += rect(bar.name, tries.missed(), kLabelWidth, y, width, kBarHeight - 1,
                  name + ": " + std::to_string(tries.missed()) + " of " + std::to_string(tries.judged) + " missed " +
                      bar.words + " at the first try");
      svg += text(kLabelWidth + width + 4, y + kBarHeight - 1.5, "start", std::to_string(tries.missed()));
    }
  }
  return svg + "</svg>\n";
}

std::string scoreSpreadChart(const std::vector<ScoreBin>& bins) {
  if (bins.empty()) return "";
  constexpr double kHeight = 220;
  constexpr double kBarsTop = 16;
  constexpr double kBarsBottom = kHeight - 30;  // the bins' labels below
  int largest = 1;
  for (const ScoreBin& bin : bins) largest = std::max(largest, bin.students);
  const double slot = (kChartWidth - 20) / static_cast<double>(bins.size());
  std::string svg = svgStart(kHeight, "How the students' scores spread over the class");
  svg += "<line class=\"axis\" x1=\"10\" y1=\"" + number(kBarsBottom) + "\" x2=\"" + number(kChartWidth - 10) +
         "\" y2=\"" + number(kBarsBottom) + "\"/>\n";
  for (std::size_t index = 0; index < bins.size(); ++index) {
    const ScoreBin& bin = bins[index];
    const double height = (kBarsBottom - kBarsTop) * bin.students / largest;
    const double x = 10 + static_cast<double>(index) * slot;
    const std::string students = std::to_string(bin.students) + (bin.students == 1 ? " student" : " students");
    svg += rect("scores", bin.students, x + slot * 0.15, kBarsBottom - height, slot * 0.7, height,
                students + " scored " + binText(bin));
    svg += text(x + slot / 2, kBarsBottom - height - 4, "middle", std::to_string(bin.students));
    svg += text(x + slot / 2, kBarsBottom + 16, "middle", binText(bin));
  }
  return svg + "</svg>\n";
}

}  // namespace manyfold
