// The terminal's tables. A tab in a typed answer would break a table's columns, so it is shown as a space.
// Every part is written as soon as it is made; the students' table, the one that grows with the class, is
// measured row by row first and then written row by row.
#include "report/terminal_report.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <sstream>

#include "report/report_text.h"
#include "report/text_table.h"

namespace manyfold {

namespace {

// The report's headings, in one place for when they are translated.
constexpr const char* kTomorrowHeading = "Tomorrow's lesson";
constexpr const char* kNeedsHelpHeading = "Needs help";
constexpr const char* kBehindHeading = "Behind";
constexpr const char* kCheckHeading = "Logins and files to check";
constexpr const char* kSectionsHeading = "By class section";
constexpr const char* kStudentsHeading = "Students";
constexpr const char* kRulesHeading = "By plural class";
constexpr const char* kItemsHeading = "Items, hardest first";

// The report's bytes as UTF-8, line by line, so that the line ends stay what they are.
std::string utf8Lines(const std::string& text) {
  std::string converted;
  std::size_t start = 0;
  // Split at the newlines because utf8Text shows every control character but the tab as "?", and
  // the newlines would go the same way.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    converted += utf8Text(std::string_view(text).substr(start, end - start)) + "\n";
  }
  // What follows the last newline is converted without adding one, so text without a line end
  // stays open for the next write.
  return converted + utf8Text(std::string_view(text).substr(start));
}

// Writes 8-bit text as UTF-8.
class TextOut {
 public:
  // Keeps a reference to the stream, which therefore has to outlive this object.
  TextOut(std::ostream& out, std::size_t width) : out_(out), width_(width) {}
  std::size_t width() const { return width_; }
  // Literals become std::string on their way in, so the fixed words pass through the same
  // conversion as names and answers. Text given here must still be 8-bit: converting it beforehand
  // would turn each character above 0x7f into two wrong ones.
  TextOut& operator<<(const std::string& text) {
    out_ << utf8Lines(text);
    return *this;
  }
  // `text` wrapped at the width, ended by a newline.
  void wrapped(const std::string& text) {
    // Wrapped first and converted after, while each character is still one byte; in UTF-8 a
    // Latin-1 letter such as an accented e takes two bytes and would count double in a byte count.
    for (const std::string& line : wrappedLines(text, width_)) out_ << utf8Lines(line) << "\n";
  }

 private:
  std::ostream& out_;
  std::size_t width_;
};

// utf8Text lets a tab through, so it has to go here, before the cell is measured.
std::string cellText(std::string text) {
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}

// Missed first, then judged: "9/12" is nine wrong first tries of twelve. The percentages elsewhere
// in the tables count the right ones instead.
std::string triesText(const FirstTries& tries) {
  return std::to_string(tries.missed()) + "/" + std::to_string(tries.judged);
}

// A lesson without a score is shown as "-", which keeps it apart from a score of 0.
std::string scoreText(const StudentRow& row) { return row.lastScore ? std::to_string(*row.lastScore) : "-"; }

// The switch has no default, so that a compiler can warn when an order is added without its words.
// The empty text after it is reached only by a value outside the list.
std::string orderWords(StudentOrder order) {
  switch (order) {
    case StudentOrder::Class: return "by class and name";
    case StudentOrder::Name: return "by name";
    case StudentOrder::Accuracy: return "by mark, lowest first";
    case StudentOrder::Score: return "by score, lowest first";
    case StudentOrder::Reached: return "by items reached, fewest first";
  }
  return "";
}

// Opens both the class report and the students' pages. The section, the date, the skipped files
// and the section names each appear only when there is something to show.
void titleLines(TextOut& out, const ClassReport& report) {
  std::string title = "Class report for " + report.folderName;
  if (!report.options.section.empty()) title += ", class " + report.options.section;
  if (!report.madeOn.empty()) title += " (made " + report.madeOn + ")";
  out.wrapped(title);
  std::string files = filesText(report.summary);
  if (!report.skipped.empty())
    files += "; " + counted(static_cast<long long>(report.skipped.size()), "file", "files") +
             " skipped (named before the report)";
  out.wrapped(files);
  const std::string names = sectionNamesText(report.options.sectionNames);
  if (!names.empty()) out.wrapped("Class sections: " + names);
}

// A list's entries each on lines of their own, the lines after the first indented.
void entryLines(TextOut& out, const std::string& text) {
  constexpr std::string_view kIndent = "  ";
  // The mark and the indent are both two columns wide, so the text is wrapped two columns short:
  // at a width of 80 it gets 78. A width of 4 or less wraps at 1 instead, which also keeps the
  // unsigned subtraction from going below zero.
  const std::vector<std::string> lines = wrappedLines(text, out.width() > 2 * kIndent.size() ? out.width() - 2 : 1);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    out << (index == 0 ? "- " : std::string(kIndent)) + lines[index] + "\n";
  }
}

void tomorrowPart(TextOut& out, const ClassReport& report) {
  const TomorrowsLesson& tomorrow = report.tomorrow;
  out << "\n" << kTomorrowHeading << "\n";
  // Must come before the test of the rules: with no students the list of rules may be empty as
  // well, and the report would then praise a class that has not had a lesson.
  if (report.students.empty()) {
    out << "No student's lesson yet.\n";
    return;
  }
  // An empty list is the good case and is said in words, with the same limit in percent that the
  // sentence names.
  if (tomorrow.rules.empty()) {
    out.wrapped("Every plural class " + std::to_string(kRevisitBelowPercent) + "% or more right at the first try.");
  } else {
    out << "The plural classes missed most:\n";
    for (const FocusRule& rule : tomorrow.rules) entryLines(out, focusRuleText(rule));
  }
  if (!tomorrow.words.empty()) {
    out << "The words missed most at the first try:\n";
    for (const FocusWord& word : tomorrow.words) entryLines(out, focusWordText(word));
  }
  // The two sentences share this middle part, so that both name the same number of points. Each is
  // left out when no student belongs in it.
  const std::string points = std::to_string(kChangePoints) + " points or more since their earlier lesson: ";
  if (!tomorrow.improved.empty()) out.wrapped("Improved by " + points + changesText(tomorrow.improved) + ".");
  if (!tomorrow.fellBack.empty()) out.wrapped("Fell back by " + points + changesText(tomorrow.fellBack) + ".");
}

// A list of students with why they are on it, measured and then written a row at a time (it may be long).
void whyList(TextOut& out, const ClassReport& report, const std::vector<const Student*>& students, Overflow overflow,
             const std::function<std::string(const Student&)>& why) {
  if (students.empty()) {
    out << "No student.\n";
    return;
  }
  // Only the last column takes the caller's way of overflowing: reasons in a list break between
  // entries, a phrase breaks as running text.
  const std::vector<TableColumn> columns = {
      {"Login", Align::Left, 8}, {"Class", Align::Left, 5}, {"Why", Align::Left, 20, overflow}};
  // Both passes build their cells here, so the widths measured in the first fit the rows written
  // in the second. `why` is called twice for each student and must give the same text both times.
  auto cells = [&](const Student& student) {
    return std::vector<std::string>{cellText(shownStudent(student)),
                                    cellText(shownSection(report.options.sectionNames, student.latest.classSection)),
                                    cellText(why(student))};
  };
  ColumnMeasure measure(columns);
  // Every row has to be measured before the widths are fitted and the heading written, since a
  // long login in the last row may widen its column for all. Only the measure is kept between the
  // passes, not the cells.
  for (const Student* student : students) measure.measure(cells(*student));
  const std::vector<std::size_t> widths = measure.fitted(out.width());
  out << tableHeading(columns, widths);
  for (const Student* student : students) out << tableRow(cells(*student), columns, widths);
}

void needsHelpPart(TextOut& out, const ClassReport& report) {
  out << "\n" << kNeedsHelpHeading << "\n";
  out.wrapped(needsHelpRule(report.options.belowPercent));
  // The reasons are joined with ", " and the column wraps as a list, so the separator used here is
  // part of how the cell breaks.
  whyList(out, report, studentsNeedingHelp(report), Overflow::WrapList, [](const Student& student) {
    std::string reasons;
    for (const std::string& reason : student.helpReasons) reasons += (reasons.empty() ? "" : ", ") + reason;
    return reasons;
  });
}

void behindPart(TextOut& out, const ClassReport& report) {
  out << "\n" << kBehindHeading << "\n";
  out.wrapped(behindRule());
  // Wrapped as plain text, since the reason is one phrase and not a list of entries.
  whyList(out, report, studentsBehind(report), Overflow::Wrap,
          [&](const Student& student) { return behindText(student, report.options.sectionNames); });
}

void filesToCheckPart(TextOut& out, const ClassReport& report) {
  // The notes are gathered before anything is written, so that the heading is left out when there
  // are none. Shared logins come first, then the notes of each student in the report's order.
  std::vector<std::string> notes;
  for (const SharedLogin& login : report.sharedLogins)
    notes.push_back(sharedLoginText(login, report.options.sectionNames));
  for (const Student& student : report.students) {
    // The student's name is put before every note, because a student with several files to check
    // gets an entry for each and the entries carry no other mark of whose they are.
    for (const std::string& note : student.fileNotes) notes.push_back(shownStudent(student) + ": " + note);
  }
  if (notes.empty()) return;
  out << "\n" << kCheckHeading << "\n";
  for (const std::string& note : notes) entryLines(out, cellText(note));
}

void classTotalsPart(TextOut& out, const ClassReport& report) {
  const ClassSummary& summary = report.summary;
  out << "\n";
  // The three shares come ready from the summary; nothing is added up here, so they cover the
  // students that the summary was made from.
  out.wrapped("Right at the first try, all students: spelling " + shareText(summary.spelling) + ", sound " +
              shareText(summary.pronunciation) + ", sentence " + shareText(summary.sentence) + ".");
}

void sectionsPart(TextOut& out, const ClassReport& report) {
  // With a single section the table would only repeat the totals of the whole class.
  if (report.sections.size() < 2) return;
  std::vector<std::vector<std::string>> rows;
  for (const SectionSummary& section : report.sections) {
    // The divisor is kept at 1 or more, so that a section without students cannot divide by zero.
    // The seven cells stand in the order of the headings given to textTable below.
    rows.push_back({cellText(shownSection(report.options.sectionNames, section.section)),
                    std::to_string(section.students), std::to_string(section.needHelp),
                    std::to_string(section.scoreTotal / std::max(section.students, 1)), percentText(section.spelling),
                    percentText(section.pronunciation), percentText(section.sentence)});
  }
  out << "\n" << kSectionsHeading << "\n";
  out.wrapped("Mean score of the latest lessons; Spell%, Sound%, Sent.%: right at the first try.");
  out << textTable({{"Class"},
                    {"Students", Align::Right},
                    {"Need help", Align::Right},
                    {"Mean score", Align::Right},
                    {"Spell%", Align::Right},
                    {"Sound%", Align::Right},
                    {"Sent.%", Align::Right}},
                   rows, out.width());
}

// The ten cells must keep the order and number of the columns in studentsPart, which pairs them by
// position only. The login and the section pass through cellText because they come from outside
// and may hold a tab.
std::vector<std::string> studentCells(const Student& student, const SectionNames& names) {
  const StudentRow& row = student.latest;
  return {cellText(shownStudent(student)),
          cellText(shownSection(names, row.classSection)),
          row.date,
          percentText(row.overall()),
          scoreText(row),
          std::to_string(row.itemsReached),
          percentText(row.spelling),
          percentText(row.pronunciation),
          percentText(row.sentence),
          trendText(student)};
}

void studentsPart(TextOut& out, const ClassReport& report) {
  const std::vector<TableColumn> columns = {{"Login", Align::Left, 8}, {"Class", Align::Left, 5},
                                            {"Date", Align::Left},     {"Mark", Align::Right},
                                            {"Score", Align::Right},   {"Items", Align::Right},
                                            {"Spell%", Align::Right},  {"Sound%", Align::Right},
                                            {"Sent.%", Align::Right},  {"Trend", Align::Left, 5, Overflow::Wrap}};
  // The cells of a student are made twice, once to measure and once to write, and dropped in
  // between; this costs time but keeps the memory from growing with the finished table.
  ColumnMeasure measure(columns);
  for (const Student& student : report.students) measure.measure(studentCells(student, report.options.sectionNames));
  const std::vector<std::size_t> widths = measure.fitted(out.width());
  // The order is named from the options and the students are written as they stand in the report.
  // Nothing is sorted here, so the report must already be in that order for the heading to be
  // true.
  out << "\n" << kStudentsHeading << ", " + orderWords(report.options.order) + "\n";
  out.wrapped(
      "The latest lesson of each. Items: items reached. Spell%, Sound%, Sent.%: questions right at the first try "
      "by type. Trend: the mark of each lesson, the latest last.");
  out.wrapped(markAndScoreNote());
  out << tableHeading(columns, widths);
  for (const Student& student : report.students) {
    out << tableRow(studentCells(student, report.options.sectionNames), columns, widths);
  }
}

std::string hardestText(const RuleGroup& group) {
  std::string text;
  for (const ItemRow& item : group.hardest) {
    // A group is judged by one question only: a spelling group shows the tries at spelling, any
    // other group those at the sound. An item missed by 9 of 12 reads "POTATO 9/12".
    const FirstTries& tries = group.question == ItemQuestion::Spelling ? item.spelling : item.pronunciation;
    text += (text.empty() ? "" : ", ") + item.singular + " " + triesText(tries);
  }
  return text;
}

void rulesPart(TextOut& out, const ClassReport& report) {
  std::vector<std::vector<std::string>> rows;
  for (const RuleGroup& group : report.rules) {
    // A plural class without items has no tries to show and gets no row.
    if (group.items == 0) continue;
    rows.push_back({ruleName(group), std::to_string(group.items), shareText(group.tries), hardestText(group)});
  }
  out << "\n" << kRulesHeading << "\n";
  out.wrapped(
      "Right: the class's first tries at the spelling (or sound) of the items of each class. "
      "Hardest: students who missed it, of those who answered.");
  // The last column may shrink to make room and breaks between entries, which relies on
  // hardestText joining them with ", ".
  out << textTable(
      {{"Class"}, {"Items", Align::Right}, {"Right", Align::Left}, {"Hardest", Align::Left, 12, Overflow::WrapList}},
      rows, out.width());
}

// "wrong: spelling ES x2, S x1, sound S x1, typed SHELF x2, 1 more", each tally an entry of its own.
std::string wrongAnswersText(const ItemRow& item) {
  std::string text;
  // The question's name goes before its first tally only: two tallies of spelling and one of sound
  // give "spelling ES x2, S x1, sound S x1". A question without wrong answers adds neither its
  // name nor a comma.
  auto add = [&](const char* question, const std::string& tallies) {
    if (!tallies.empty()) text += (text.empty() ? "" : ", ") + std::string(question) + " " + tallies;
  };
  add("spelling", talliesText(item.wrongSpellings));
  add("sound", talliesText(item.wrongSounds));
  // Only the typed words need their tabs replaced here, being whatever the student entered on the
  // line.
  add("typed", cellText(wrongWordsText(item)));
  return text;
}

// Each item's row, then its wrong answers on lines of their own below it, broken only between tallies.
void itemsPart(TextOut& out, const ClassReport& report) {
  constexpr std::string_view kIndent = "    ";
  const std::vector<TableColumn> columns = {{"#", Align::Right},      {"Item", Align::Left},   {"Plural", Align::Left},
                                            {"Classes", Align::Left}, {"Stud.", Align::Right}, {"Spell", Align::Right},
                                            {"Sound", Align::Right},  {"Sent.", Align::Right}};
  std::vector<std::vector<std::string>> rows;
  rows.reserve(report.items.size());
  for (const ItemRow& item : report.items) {
    rows.push_back({std::to_string(item.slot), item.singular, item.plural, classesText(item),
                    std::to_string(item.reached), triesText(item.spelling), triesText(item.pronunciation),
                    triesText(item.sentence)});
  }
  // All rows are laid out together, so that the columns line up, but come back as separate
  // strings, so that the wrong answers can be put between them.
  const std::vector<std::string> lines = tableRows(columns, rows, out.width());
  out << "\n" << kItemsHeading << "\n";
  out.wrapped(
      "Classes: the plural's spelling / sound class. Stud.: students who reached the item. Spell, Sound, Sent.: "
      "students who missed the question at the first try / students who answered it. Below each item: the wrong "
      "answers, most often first.");
  out << lines.front();
  // The list is narrowed by the indent of four columns: 80 leaves 76. At a width of 8 or less it
  // keeps the full width and may run over, rather than being squeezed to almost nothing or taken
  // below zero.
  const std::size_t listWidth = out.width() > 2 * kIndent.size() ? out.width() - kIndent.size() : out.width();
  for (std::size_t index = 0; index < report.items.size(); ++index) {
    // The heading is the first string, so the item at index 0 has its row at 1. This needs exactly
    // one string for each row, in the order the rows were added.
    out << lines[index + 1];
    const std::string wrong = wrongAnswersText(report.items[index]);
    if (wrong.empty()) continue;
    // The word "wrong: " is wrapped along with the tallies, so it takes its share of the first
    // line and is not repeated on the next ones.
    for (const std::string& line : wrappedList("wrong: " + wrong, listWidth)) out << std::string(kIndent) + line + "\n";
  }
}

void studentPage(TextOut& out, const ClassReport& report, const Student& student) {
  const StudentRow& latest = student.latest;
  out << "\n";
  // The head line takes the items, the mark and the score from the latest lesson only; the earlier
  // ones appear in the table further down.
  out.wrapped(shownStudent(student) + ", class " + shownSection(report.options.sectionNames, latest.classSection) +
              ": " + counted(latest.itemsReached, "item", "items") + " reached of " +
              std::to_string(report.lessonItems) + ", mark " + percentText(latest.overall()) + ", score " +
              scoreText(latest));
  for (const std::string& reason : student.helpReasons) out.wrapped("Needs help: " + reason + ".");
  if (student.behind) out.wrapped("Behind: " + behindText(student, report.options.sectionNames) + ".");
  for (const std::string& note : student.fileNotes) out.wrapped("File: " + cellText(note) + ".");
  std::vector<std::vector<std::string>> lessons;
  // Earlier lessons and the latest go through the same steps, so that their cells cannot differ in
  // order. The latest is kept apart from the earlier ones in the student and is added after them,
  // to stand last.
  auto addLesson = [&](const StudentRow& row) {
    lessons.push_back({row.date, row.time, percentText(row.overall()), scoreText(row), std::to_string(row.itemsReached),
                       percentText(row.spelling), percentText(row.pronunciation), percentText(row.sentence)});
  };
  for (const StudentRow& row : student.earlier) addLesson(row);
  addLesson(latest);
  out << textTable({{"Date"},
                    {"Time"},
                    {"Mark", Align::Right},
                    {"Score", Align::Right},
                    {"Items", Align::Right},
                    {"Spell%", Align::Right},
                    {"Sound%", Align::Right},
                    {"Sent.%", Align::Right}},
                   lessons, out.width());
  // The questions are worked out afresh from the latest lesson and the report's bank, so the bank
  // must be the one that the lesson was given from.
  const std::vector<MissedQuestion> missed = missedQuestions(student, report.bank);
  out << "\nMissed at the first try in the latest lesson: " +
             (missed.empty() ? std::string("none") : std::to_string(missed.size())) + "\n";
  std::vector<std::vector<std::string>> rows;
  rows.reserve(missed.size());
  for (const MissedQuestion& question : missed) {
    // The answers are shortened before they reach the table, so that a student who gave hundreds
    // of wrong tries at one question still gets a readable row.
    rows.push_back({std::to_string(question.slot), question.singular, questionName(question.question),
                    cellText(compactAnswers(question.answered)), question.right});
  }
  // With nothing missed the line above already says "none", and a table of headings alone is left
  // out.
  if (!rows.empty()) {
    out << textTable({{"#", Align::Right},
                      {"Item", Align::Left, 6, Overflow::Wrap},
                      {"Question"},
                      {"Answered", Align::Left, 10, Overflow::WrapList},
                      {"Right answer", Align::Left, 8, Overflow::Wrap}},
                     rows, out.width());
  }
}

}  // namespace

// Each part after the title begins with its own blank line, and a part with nothing to say returns
// before writing it, so parts can be left out or moved without leaving gaps. The output goes
// straight to the stream; whether the stream failed is for the caller to ask.
void writeTerminalReport(std::ostream& out, const ClassReport& report, std::size_t width) {
  TextOut text(out, width);
  titleLines(text, report);
  tomorrowPart(text, report);
  needsHelpPart(text, report);
  behindPart(text, report);
  filesToCheckPart(text, report);
  classTotalsPart(text, report);
  sectionsPart(text, report);
  studentsPart(text, report);
  rulesPart(text, report);
  itemsPart(text, report);
  text << "\n";
  text.wrapped(summaryText(report.summary));
}

// The same report held whole in a string. For a large class writeTerminalReport is the lighter
// way, since it passes each part on as it is made.
std::string terminalReport(const ClassReport& report, std::size_t width) {
  std::ostringstream text;
  writeTerminalReport(text, report, width);
  return text.str();
}

// Writes a page for every student in the report, so the report must already be narrowed to the
// login asked for. One login can give several pages, since a login used on two machines at once is
// counted as two students.
std::string terminalStudentPages(const ClassReport& report, std::size_t width) {
  std::ostringstream text;
  TextOut out(text, width);
  titleLines(out, report);
  // The title is written even when no student is found, so that the reader sees which folder was
  // searched.
  if (report.students.empty()) out << "\nNo student of that login name.\n";
  for (const Student& student : report.students) studentPage(out, report, student);
  return text.str();
}

}  // namespace manyfold
