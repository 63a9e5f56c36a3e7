#pragma once
// A score file that a test puts in the folder beforehand: one save of a student's earlier lesson, which a
// save of that student's new lesson replaces (a file that holds no score file is kept beside it).
#include <sstream>
#include <string>

#include "bank/records.h"
#include "scorefile/score_file.h"

namespace manyfold::testing {

// An empty login name gives the file of a stop before anyone signed in.
inline std::string earlierSave(const std::string& login, const std::string& section) {
  Roster roster;
  roster.entry(1) = {login, section, 3};
  roster.studentCount = login.empty() ? 0 : 1;
  ScoreSummaries summaries{"", std::string(40, ' ')};
  appendToSummaries(roster, summaries);
  ItemLog log;
  if (!login.empty()) log.append(1, " 1. BEACH");
  std::ostringstream text;
  writeScoreText(text, {scoreFileName(roster), {"04-01-1997", "09:00:00"}, summaries}, log);
  return text.str();
}

}  // namespace manyfold::testing
