#pragma once
// The report's texts that every output shares: the files' 8-bit text made UTF-8, the tallies of wrong
// answers, the accuracy bins, the summary line and the names of questions and classes.
#include <string>
#include <string_view>
#include <vector>

#include "report/class_report.h"

namespace manyfold {

// 8-bit text as UTF-8, each byte the Latin-1 character of its code.
std::string utf8FromLatin1(std::string_view bytes);

// 8-bit text from a score file or a file name as UTF-8 to show: Latin-1 as above, but every control
// character except the tab shown as "?" (the lesson never writes one, and a terminal may act on them).
std::string utf8Text(std::string_view bytes);

// 8-bit text as UTF-8 that HTML (and SVG) shows as it is: &, <, >, " and ' written as character references.
std::string htmlText(std::string_view bytes);

// A typed answer as the report shows it: an empty line is shown as "(empty line)".
std::string shownAnswer(std::string_view typed);

// "IES x4": the answer and how often it was given.
std::string tallyText(const Tally& tally);
// "S x4, IES x1"
std::string talliesText(const std::vector<Tally>& tallies);

// "3 students", "1 copy"
std::string counted(long long count, std::string_view one, std::string_view many);

// "60-69%"
std::string binText(const AccuracyBin& bin);

// "29 students, 31 files: 2 copies, 1 earlier lesson, 1 stop before sign-in"
std::string filesText(const ClassSummary& summary);

// The files line, then "640 items finished in all; hardest: 35 POTATO, 73 SHELF, 16 WOMAN".
std::string summaryText(const ClassSummary& summary);

// "spelling", "sound" or "sentence".
std::string questionName(ItemQuestion question);

// The item's spelling and sound classes: "ES / EZ".
std::string classesText(const ItemRow& item);

// The typed wrong answers, and how many others were cut: "BOXS x3, boxes x2, BOX x1, 2 more".
std::string wrongWordsText(const ItemRow& item);

// The student's first-try accuracy lesson by lesson, the latest last: "55% > 72%".
std::string trendText(const Student& student);

// The login name, or "(none)" where it is empty: saved before anyone signed in, or stopped at its prompt.
std::string shownLogin(const StudentRow& student);

}  // namespace manyfold
