// The charts' geometry: fixed view boxes that the page scales to its width; a share's bar is scaled to 100%,
// a count's to the largest count.
#include "report/svg_charts.h"

#include <algorithm>
#include <cstdio>

#include "report/report_text.h"

namespace manyfold {

namespace {
// Builds the charts as strings of SVG, joining elements that small helpers format; nothing is kept
// between calls. The horizontal chart draws ready-made bars, and the hardest items are first
// turned into such bars and handed to it, so both have one layout. The spread chart lays out its
// own upright bars, scaled to the fullest bin. Labels, titles and descriptions go into the markup
// as they come, so they must already be HTML text.
constexpr double kChartWidth = 640;
constexpr double kLabelWidth = 130;   // the bars' names, left of them
constexpr double kFigureWidth = 120;  // room for "100% (1000 of 1000)" after the longest bar
constexpr double kBarHeight = 14;
constexpr double kBarGap = 6;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string rect(const std::string& classes, double figure, double x, double y, double width, double height,
                 const std::string& title) {
  return "<rect class=\"bar " + classes + "\" data-figure=\"" + number(figure) + "\" x=\"" + number(x) + "\" y=\"" +
         number(y) + "\" width=\"" + number(width) + "\" height=\"" + number(height) + "\"><title>" + title +
         "</title></rect>\n";
}

std::string text(double x, double y, const std::string& anchor, const std::string& content) {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\">" + content +
         "</text>\n";
}

std::string svgStart(double height, const std::string& label) {
  return "<svg viewBox=\"0 0 " + number(kChartWidth) + " " + number(height) + "\" role=\"img\" aria-label=\"" + label +
         "\">\n";
}

// A total of zero gives "-", as there is no share to print. FirstTries takes the total first and
// the count second, the reverse of the parameters here.
std::string ofText(int count, int of) {
  if (of == 0) return "-";
  const FirstTries tries{of, count};
  return percentText(tries) + " (" + std::to_string(count) + " of " + std::to_string(of) + ")";
}
}  // namespace

std::string shareChart(const std::vector<ShareBar>& bars, const std::string& description) {
  if (bars.empty()) return "";
  // 640 - 130 - 120 leaves 390 units for a full bar.
  const double barRoom = kChartWidth - kLabelWidth - kFigureWidth;
  // Each bar takes 20 units with its gap, and one more gap is added: three bars need 66.
  std::string svg = svgStart(static_cast<double>(bars.size()) * (kBarHeight + kBarGap) + kBarGap, description);
  svg += "<line class=\"axis\" x1=\"" + number(kLabelWidth + barRoom) + "\" y1=\"0\" x2=\"" +
         number(kLabelWidth + barRoom) + "\" y2=\"" +
         number(static_cast<double>(bars.size()) * (kBarHeight + kBarGap)) + "\"/>\n";
  for (std::size_t index = 0; index < bars.size(); ++index) {
    const ShareBar& bar = bars[index];
    // Half a gap goes above the first bar, so the tops are at 3, 23, 43 and so on.
    const double top = kBarGap / 2 + static_cast<double>(index) * (kBarHeight + kBarGap);
    // 100.0 makes the division a floating one: 3 of 4 gives 75, a bar of 292.5 units. A bar with
    // nothing counted gets no length.
    const double percent = bar.of == 0 ? 0 : 100.0 * bar.count / bar.of;
    const double width = barRoom * percent / 100;
    const std::string figure = ofText(bar.count, bar.of);
    svg += text(kLabelWidth - 6, top + kBarHeight - 3, "end", bar.label);
    svg += rect(bar.kind, percent, kLabelWidth, top, width, kBarHeight, bar.label + ": " + figure);
    svg += text(kLabelWidth + barRoom + 6, top + kBarHeight - 3, "start", figure);
  }
  return svg + "</svg>\n";
}

std::string hardestItemsChart(const std::vector<ItemRow>& hardestFirst) {
  std::vector<ShareBar> bars;
  for (std::size_t index = 0; index < std::min(hardestFirst.size(), kItemsInChart); ++index) {
    const ItemRow& item = hardestFirst[index];
    const FirstTries all = item.overall();
    // The item's name is escaped here, because the chart inserts labels unchanged.
    bars.push_back({std::to_string(item.slot) + " " + htmlText(item.singular), "missed", all.missed(), all.judged});
  }
  return shareChart(bars, "The hardest items: the share of first tries missed");
}

std::string accuracySpreadChart(const std::vector<AccuracyBin>& bins) {
  if (bins.empty()) return "";
  constexpr double kHeight = 220;
  constexpr double kBarsTop = 20;
  constexpr double kBarsBottom = kHeight - 30;  // the bins' labels below
  // Starting at 1 keeps the scale's division valid when every bin is empty.
  int largest = 1;
  int students = 0;
  for (const AccuracyBin& bin : bins) {
    largest = std::max(largest, bin.students);
    students += bin.students;
  }
  const double slot = (kChartWidth - 20) / static_cast<double>(bins.size());
  // The tallest bar gets 170 units; with 17 students in the fullest bin, each student adds 10.
  const double scale = (kBarsBottom - kBarsTop) / largest;
  std::string svg = svgStart(kHeight, "How many students answered each share of their first tries right");
  svg += "<line class=\"axis\" x1=\"10\" y1=\"" + number(kBarsBottom) + "\" x2=\"" + number(kChartWidth - 10) +
         "\" y2=\"" + number(kBarsBottom) + "\"/>\n";
  for (std::size_t index = 0; index < bins.size(); ++index) {
    const AccuracyBin& bin = bins[index];
    const double height = scale * bin.students;
    const double x = 10 + static_cast<double>(index) * slot;
    const std::string of = std::to_string(bin.students) + " of " + std::to_string(students);
    // SVG's y grows downward, so a bar that stands on the axis starts at the axis less its height.
    // It fills the middle 70% of its slot.
    svg += rect("students", bin.students, x + slot * 0.15, kBarsBottom - height, slot * 0.7, height,
                of + " students had " + binText(bin) + " right at the first try");
    svg += text(x + slot / 2, kBarsBottom - height - 5, "middle", of);
    svg += text(x + slot / 2, kBarsBottom + 16, "middle", binText(bin));
  }
  return svg + "</svg>\n";
}

}  // namespace manyfold
