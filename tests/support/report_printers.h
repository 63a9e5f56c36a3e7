/*
 * Gives GoogleTest a PrintTo for a student's row and one for a whole student, found through the
 * namespace of those types, so that a failed comparison shows readable fields. The second prints
 * the latest row through the first and adds counts in place of long contents.
 */
#pragma once
// How the report's values print in a test's failure: the fields a reader compares, not their bytes.
#include <ostream>

#include "report/class_report.h"

namespace manyfold {

// A missing score prints as "-", which keeps it apart from a score of 0.
inline void PrintTo(const StudentRow& row, std::ostream* out) {
  *out << "{" << row.fileName << " " << row.loginName << " " << row.classSection << " " << row.date << " " << row.time
       << " score " << (row.lastScore ? std::to_string(*row.lastScore) : "-") << " reached " << row.itemsReached
       << " finished " << row.itemsFinished << " first tries " << row.spelling.right << "/" << row.spelling.judged
       << " " << row.pronunciation.right << "/" << row.pronunciation.judged << " " << row.sentence.right << "/"
       << row.sentence.judged << "}";
}

inline void PrintTo(const Student& student, std::ostream* out) {
  PrintTo(student.latest, out);
  *out << " machine " << student.machine << ", " << student.earlier.size() << " earlier, " << student.answers.size()
       << " bytes of answers, " << student.helpReasons.size() << " reasons, "
       << (student.behind ? "behind" : "not behind") << ", " << student.fileNotes.size() << " file notes";
}

}  // namespace manyfold
