// The shared texts of the report.
#include "report/report_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace manyfold {

namespace {
// What becomes of control characters: kept as they came, or each replaced by "?".
enum class Controls { Kept, Shown };

// Reads each byte as one Latin-1 character. Text that is already UTF-8 must not come through here
// again: each of its bytes from 0x80 up would be turned into a character of its own.
std::string utf8Of(std::string_view bytes, Controls controls) {
  std::string text;
  text.reserve(bytes.size());
  for (char character : bytes) {
    const auto code = static_cast<unsigned char>(character);
    // Covers 0x00 to 0x1f and 0x7f to 0x9f, the upper ones too because a terminal may act on them
    // as it does on an escape sequence. A tab passes; a line break does not, so shown text stays
    // on one line.
    const bool control = (code < 0x20 && code != '\t') || (code >= 0x7f && code < 0xa0);
    if (control && controls == Controls::Shown) {
      text += '?';
    } else if (code < 0x80) {
      text += character;
    } else {
      // Latin-1 codes are Unicode's first 256, so two bytes are enough: 0xe9 (é) gives 0xc0 | 3 =
      // 0xc3 and 0x80 | 0x29 = 0xa9.
      text += static_cast<char>(0xc0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3f));
    }
  }
  return text;
}
}  // namespace

std::string utf8FromLatin1(std::string_view bytes) { return utf8Of(bytes, Controls::Kept); }

std::string utf8Text(std::string_view bytes) { return utf8Of(bytes, Controls::Shown); }

// Takes the bytes as they are in the files, since it converts them itself. Both kinds of quotes
// are escaped, so the result can stand inside an attribute as well as between tags. The text is
// walked once, so the "&" of an escape it has just added is not escaped again.
std::string htmlText(std::string_view bytes) {
  std::string text;
  for (char character : utf8Text(bytes)) {
    switch (character) {
      case '&': text += "&amp;"; break;
      case '<': text += "&lt;"; break;
      case '>': text += "&gt;"; break;
      case '"': text += "&quot;"; break;
      case '\'': text += "&#39;"; break;
      default: text += character;
    }
  }
  return text;
}

// Names an empty answer, which would otherwise leave a gap in a list.
std::string shownAnswer(std::string_view typed) { return typed.empty() ? "(empty line)" : std::string(typed); }

// With 4 students, 9 times is more than 2 x 4 and reads "gooses x9 (4 students)", while 8 times
// reads "gooses x8". A single student is mentioned from the third time on. A tally with 0
// students, as compactAnswers makes them, gets neither addition.
std::string tallyText(const Tally& tally) {
  std::string text = shownAnswer(tally.text) + " x" + std::to_string(tally.count);
  // A tally far larger than its students is a few students giving the same answer again and again.
  if (tally.students > 1 && tally.count > 2 * tally.students)
    text += " (" + std::to_string(tally.students) + " students)";
  if (tally.students == 1 && tally.count > 2) text += " (1 student)";
  return text;
}

std::string talliesText(const std::vector<Tally>& tallies) {
  std::string text;
  for (const Tally& tally : tallies) text += (text.empty() ? "" : ", ") + tallyText(tally);
  return text;
}

// Only exactly 1 takes the singular, so 0 reads "0 files".
std::string counted(long long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string binText(const AccuracyBin& bin) {
  return std::to_string(bin.lowPercent) + "-" + std::to_string(bin.highPercent) + "%";
}

// Gives, for example, "24 students, 30 files: 2 copies, 1 earlier lesson". Counts of zero are left
// out, and the colon comes just before the first part, so it is missing when there are none.
std::string filesText(const ClassSummary& summary) {
  std::string text =
      counted(summary.students, "student", "students") + ", " + counted(summary.filesRead, "file", "files");
  std::vector<std::string> parts;
  if (summary.copies > 0) parts.push_back(counted(summary.copies, "copy", "copies"));
  if (summary.earlierLessons > 0) parts.push_back(counted(summary.earlierLessons, "earlier lesson", "earlier lessons"));
  if (summary.beforeSignIn > 0)
    parts.push_back(counted(summary.beforeSignIn, "stop before sign-in", "stops before sign-in"));
  for (std::size_t index = 0; index < parts.size(); ++index) text += (index == 0 ? ": " : ", ") + parts[index];
  return text;
}

std::string summaryText(const ClassSummary& summary) {
  std::string text =
      filesText(summary) + "; " + counted(summary.itemsFinished, "item", "items") + " finished in all; hardest: ";
  if (summary.hardest.empty()) text += "none missed at the first try";
  for (std::size_t index = 0; index < summary.hardest.size(); ++index) {
    if (index > 0) text += ", ";
    text += std::to_string(summary.hardest[index].slot) + " " + summary.hardest[index].singular;
  }
  return text;
}

std::string questionName(ItemQuestion question) {
  switch (question) {
    case ItemQuestion::Spelling: return "spelling";
    case ItemQuestion::Pronunciation: return "sound";
    case ItemQuestion::Sentence: return "sentence";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new question is not handled.
  return "";
}

// The codes count from 1 and the word tables from 0, so code 1 takes the first word. A code
// outside 1 to 4 reads "?" instead of reaching past the table.
std::string classesText(const ItemRow& item) {
  auto word = [](const auto& words, int code) {
    return code >= 1 && code <= 4 ? std::string(words.at(static_cast<std::size_t>(code - 1))) : std::string("?");
  };
  return word(kSpellingClassWords, item.spellingCode) + " / " + word(kSoundClassWords, item.soundCode);
}

std::string wrongWordsText(const ItemRow& item) {
  std::string text = talliesText(item.wrongWords);
  if (item.moreWrongWords > 0) text += ", " + std::to_string(item.moreWrongWords) + " more";
  return text;
}

// Follows the order of student.earlier and ends with the latest lesson. Without earlier lessons it
// is the latest percentage alone, with no ">".
std::string trendText(const Student& student) {
  std::string text;
  for (const StudentRow& row : student.earlier) text += percentText(row.overall()) + " > ";
  return text + percentText(student.latest.overall());
}

std::string shownLogin(const StudentRow& student) { return student.loginName.empty() ? "(none)" : student.loginName; }

std::string shownStudent(const Student& student) {
  return student.machine.empty() ? shownLogin(student.latest)
                                 : shownLogin(student.latest) + " (" + student.machine + ")";
}

// Works in two stages. Equal answers next to each other are first folded into runs, which keeps
// the order of typing: a, a, b, a reads "a x2, b, a". If that leaves more than kAnswersListed
// runs, the order is given up and equal answers are counted together wherever they stand. No
// answers give an empty text.
std::string compactAnswers(const std::vector<std::string>& answers) {
  std::vector<Tally> runs;
  for (const std::string& answer : answers) {
    if (!runs.empty() && runs.back().text == answer) {
      ++runs.back().count;
    } else {
      // The 0 students keep tallyText from adding a remark about students, as these answers are
      // listed without a count of them.
      runs.push_back({answer, 1, 0});
    }
  }
  auto entry = [](const Tally& run) { return run.count == 1 ? shownAnswer(run.text) : tallyText(run); };
  std::string text;
  if (runs.size() <= kAnswersListed) {
    for (const Tally& run : runs) text += (text.empty() ? "" : ", ") + entry(run);
    return text;
  }
  std::vector<Tally> tallies;
  for (const std::string& answer : answers) {
    auto found = std::find_if(tallies.begin(), tallies.end(), [&](const Tally& tally) { return tally.text == answer; });
    if (found == tallies.end()) {
      tallies.push_back({answer, 1, 0});
    } else {
      ++found->count;
    }
  }
  // A stable sort, so answers given equally often stay in the order in which they were first
  // typed.
  std::stable_sort(tallies.begin(), tallies.end(), [](const Tally& a, const Tally& b) { return a.count > b.count; });
  // The number in front counts all the tries, not the different answers.
  return counted(static_cast<long long>(answers.size()), "wrong try", "wrong tries") + ": " + talliesText(tallies);
}

// The limits are put in from their constants, so the text follows when one is changed. The wording
// around them is fixed and has to be changed by hand if a rule itself changes.
std::string needsHelpRule(int belowPercent) {
  return "Below " + std::to_string(belowPercent) + "% right at the first try in a question type, counted with " +
         std::to_string(kFirstTriesToJudge) +
         " first tries of that type or more; struggling: " + std::to_string(kStruggleWrongTriesAtOneItem) +
         " wrong tries or more at one item, or " + std::to_string(kStruggleWrongTriesEach) + " or more at each of " +
         std::to_string(kStruggleItemsInARow) +
         " items in a row; guessing: a wrong answer given again at the same question after it was shown wrong, " +
         std::to_string(kGuessRepeatsAtOneQuestion) + " times or more.";
}

// Both conditions must hold, the share and the number of items, so a small median does not put a
// student behind for an item or two.
std::string behindRule() {
  return "Fewer than " + std::to_string(kBehindPercentOfMedian) +
         "% of the items of the lesson's median (the students of the same class section on the same day, " +
         std::to_string(kBehindFewestStudents) + " or more of them), and " + std::to_string(kBehindItemsShort) +
         " items or more fewer.";
}

std::string markAndScoreNote() {
  return "Mark: the share of questions right at the first try. Score: as the lesson counts it, one point up for "
         "each right answer and one down for each wrong one; the spelling question sets a score below 0 back to "
         "0, so many wrong tries leave a score of 0 or near it, even beside a good mark.";
}

// Gives "A, B and 2 more". The callers check that somebody is named before they write "take aside"
// in front of it.
std::string asideText(const Aside& aside) {
  std::string text;
  for (const std::string& student : aside.named) text += (text.empty() ? "" : ", ") + student;
  if (aside.more > 0) text += " and " + std::to_string(aside.more) + " more";
  return text;
}

std::string focusRuleText(const FocusRule& focus) {
  std::string text = ruleName(focus.rule) + ": " + shareText(focus.rule.tries) + " right at the first try";
  if (!focus.aside.named.empty()) text += "; take aside " + asideText(focus.aside);
  return text;
}

std::string focusWordText(const FocusWord& focus) {
  const ItemRow& item = focus.item;
  std::string text = std::to_string(item.slot) + " " + item.singular;
  // A plural equal to the singular is left out: "sheep" stands alone, while goose reads "goose
  // (geese)".
  if (item.plural != item.singular) text += " (" + item.plural + ")";
  text += ": missed by " + std::to_string(item.missedBy) + " of " + std::to_string(item.reached);
  if (!focus.aside.named.empty()) text += "; take aside " + asideText(focus.aside);
  return text;
}

std::string changesText(const std::vector<Change>& changes) {
  std::string text;
  for (const Change& change : changes) {
    text += (text.empty() ? "" : ", ") + change.student + " " + std::to_string(change.before) + "% > " +
            std::to_string(change.after) + "%";
  }
  return text;
}

// One login name seen on several machines at once is counted as one student for each machine, so
// the number of machines serves for both figures in the text.
std::string sharedLoginText(const SharedLogin& login, const SectionNames& names) {
  std::string machines;
  for (const std::string& machine : login.machines) machines += (machines.empty() ? "" : ", ") + machine;
  return login.loginName + " of " + shownSection(names, login.classSection) + ", " +
         machinesText(login.machines.size()) + " at the same time (" + machines + "): counted as " +
         std::to_string(login.machines.size()) +
         " students. Sign-in keeps 8 characters of a login name: give them logins that differ sooner.";
}

std::string behindText(const Student& student, const SectionNames& names) {
  // Call this only for a student whose behind is set; it is read without a check.
  const Behind& behind = *student.behind;
  char median[16];
  // "%g" drops zeros at the end, so a median of 24 reads "24" and one between two students' counts
  // reads "23.5". Its six digits, with sign and exponent, take at most 13 characters, which fits
  // in 16.
  std::snprintf(median, sizeof median, "%g", behind.median);
  return counted(behind.reached, "item", "items") + " reached; the lesson's median " + median + " (" +
         std::to_string(behind.students) + " students of " + shownSection(names, student.latest.classSection) + " on " +
         student.latest.date + ")";
}

std::string machinesText(std::size_t machines) {
  return machines == 2 ? std::string("two machines") : std::to_string(machines) + " machines";
}

}  // namespace manyfold
