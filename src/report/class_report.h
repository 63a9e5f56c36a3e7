#pragma once
// Everything the class report shows, gathered once from the folder's files: the terminal, the page and the
// spreadsheet tables are all written from this one value.
#include <string>
#include <vector>

#include "report/class_figures.h"
#include "report/class_folder.h"

namespace manyfold {

struct ClassReport {
  std::string folderName;  // as the teacher named it
  std::vector<StudentRow> students;
  std::vector<ItemRow> items;  // hardest first
  ClassSummary summary;
  std::vector<ScoreBin> spread;
  std::vector<SkippedFile> skipped;
};

ClassReport classReport(const ClassFolder& folder, std::string folderName);

}  // namespace manyfold
