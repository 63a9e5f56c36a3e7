#pragma once
// The report's texts that every output shares: the files' 8-bit text made UTF-8, the tallies of wrong
// answers, the score bins and the summary line.
#include <string>
#include <string_view>
#include <vector>

#include "report/class_figures.h"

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

// "0 to 9", or "7" for a bin of one score.
std::string binText(const ScoreBin& bin);

// "12 students, 640 items finished in all; hardest: 35 POTATO, 73 SHELF, 16 WOMAN", with the files saved
// before anyone signed in when there are any.
std::string summaryText(const ClassSummary& summary);

// The login name, or "(none)" where it is empty: saved before anyone signed in, or stopped at its prompt.
std::string shownLogin(const StudentRow& student);

}  // namespace manyfold
