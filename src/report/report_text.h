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

// "IES x4": the answer and how often it was given; "ES x1012 (3 students)" when a few students gave it
// again and again.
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

// The student as the report names them: the login name, and the machine when the login was used on two at
// once ("BRENAX.0 (192.168.1.31)").
std::string shownStudent(const Student& student);

// A student's wrong answers at one question, short however many there are: a run of the same answer as one
// ("ES x336"), and a long list as its tallies ("83 wrong tries: ES x40, S x30, OTHER x13").
std::string compactAnswers(const std::vector<std::string>& answers);
inline constexpr std::size_t kAnswersListed = 8;

// The rules of the report's lists, as the report prints them above each.
std::string needsHelpRule(int belowPercent);
std::string behindRule();
// Why the score stands beside the mark, and why it can be 0; in brief for a student's page.
std::string markAndScoreNote();
inline constexpr std::string_view kScoreInBrief = "+1 right, -1 wrong, back to 0 when below";

// Tomorrow's lesson in lines: "spelling IES: 64% (23 of 36) right at the first try; take aside ALI, BO",
// "35 POTATO (POTATOES): missed by 9 of 12; take aside ...", "ANNA 62% > 81%".
std::string focusRuleText(const FocusRule& focus);
std::string focusWordText(const FocusWord& focus);
std::string changesText(const std::vector<Change>& changes);
// "ALI, BO and 4 more"
std::string asideText(const Aside& aside);

// "BRENAX.0 of OPC, two machines at the same time (192.168.1.31, 192.168.1.32): counted as two students"
std::string sharedLoginText(const SharedLogin& login, const SectionNames& names);

// "4 items reached; the lesson's median 14 (12 students of OPA on 2026-03-12)"
std::string behindText(const Student& student, const SectionNames& names);

// A count of machines in words: "two machines", "3 machines".
std::string machinesText(std::size_t machines);

}  // namespace manyfold
