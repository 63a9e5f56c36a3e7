#pragma once
// Score files for the class server's tests, written by the lesson's own writer: one student, one group in
// the summaries per save of the run, the log lines empty.
#include <sstream>
#include <string>
#include <vector>

#include "bank/records.h"
#include "scorefile/score_file.h"

namespace manyfold::testing {

// The file a run of `login` in `section` leaves after saves with these scores, saved at `time` of one day;
// with `firstItem` (" 1. BEACH", say) as the log line of slot 1.
inline std::string scoreFileBytes(const std::string& login, const std::string& section,
                                  const std::vector<long long>& scores, const std::string& time = "10:00:00",
                                  const std::string& firstItem = "") {
  Roster roster;
  roster.studentCount = 1;
  ScoreSummaries summaries{"", std::string(40, ' ')};  // as start-up leaves them
  for (const long long score : scores) {
    roster.entry(1) = {login, section, score};
    appendToSummaries(roster, summaries);
  }
  ItemLog log;
  if (!firstItem.empty()) log.append(1, firstItem);
  std::ostringstream out;
  writeScoreText(out, {scoreFileName(roster), {"12-25-2026", time}, summaries}, log);
  return out.str();
}

}  // namespace manyfold::testing
