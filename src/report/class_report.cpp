// The report's figures, each computed once from the files that were read.
#include "report/class_report.h"

#include <utility>

namespace manyfold {

ClassReport classReport(const ClassFolder& folder, std::string folderName) {
  ClassReport report{std::move(folderName), studentRows(folder.files), itemRows(folder.files), {}, {}, folder.skipped};
  report.summary = classSummary(report.students, report.items);
  report.spread = scoreSpread(report.students);
  return report;
}

}  // namespace manyfold
