// The terminal's tables. A tab in a typed answer would break a table's columns, so it is shown as a space.
#include "report/terminal_report.h"

#include <algorithm>

#include "report/report_text.h"
#include "report/text_table.h"

namespace manyfold {

namespace {

// Turns a computed class report into plain text of a given width, either for the whole class or as
// a page for each student in it. Helpers each return the text of one part, with sentences passed
// through line wrapping and tables through the text table code, and the two entry points join the
// parts. Layout counts one character per byte, so the text is converted to UTF-8 only after lines
// are broken and columns padded. Converting earlier would make a letter of several bytes count as
// several columns.
std::string wrappedText(const std::string& text, std::size_t width) {
  std::string wrapped;
  for (const std::string& line : wrappedLines(text, width)) wrapped += line + "\n";
  return wrapped;
}

// The report's bytes as UTF-8, line by line, so that the line ends stay what they are.
std::string utf8Lines(const std::string& text) {
  std::string converted;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    converted += utf8Text(std::string_view(text).substr(start, end - start)) + "\n";
  }
  // What follows the last newline is converted without adding one. For text that ends in a newline
  // this piece is empty.
  return converted + utf8Text(std::string_view(text).substr(start));
}

// One character replaces one character, so the cell's length, from which the column widths are
// worked out, stays the same.
std::string cellText(std::string text) {
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}

// Missed tries over judged ones, not right ones: 3 missed of 12 gives "3/12".
std::string triesText(const FirstTries& tries) {
  return std::to_string(tries.missed()) + "/" + std::to_string(tries.judged);
}

std::string scoreText(const StudentRow& row) { return row.lastScore ? std::to_string(*row.lastScore) : "-"; }

std::string orderWords(StudentOrder order) {
  switch (order) {
    case StudentOrder::Class: return "by class and name";
    case StudentOrder::Name: return "by name";
    case StudentOrder::Accuracy: return "by accuracy, lowest first";
    case StudentOrder::Score: return "by score, lowest first";
    case StudentOrder::Reached: return "by items reached, fewest first";
  }
  // Reached only by a value outside the enumerators. With no default case above, a compiler can
  // warn when a new order is left out of the switch.
  return "";
}

// The section and the date are added only when they are set, so the shortest title is the folder's
// name alone. Title and file counts are wrapped separately, and each starts on its own line.
std::string titleLines(const ClassReport& report, std::size_t width) {
  std::string title = "Class report for " + report.folderName;
  if (!report.options.section.empty()) title += ", class " + report.options.section;
  if (!report.madeOn.empty()) title += " (made " + report.madeOn + ")";
  std::string text = wrappedText(title, width);
  std::string files = filesText(report.summary);
  if (!report.skipped.empty())
    files += "; " + counted(static_cast<long long>(report.skipped.size()), "file", "files") +
             " skipped (named before the report)";
  return text + wrappedText(files, width);
}

// The heading and the rule with its percentage are printed even when nobody needs help, so the
// reader sees what "No student." was measured against.
std::string needsHelpPart(const ClassReport& report, std::size_t width) {
  std::string text = "\nNeeds help\n";
  text += wrappedText("Below " + std::to_string(report.options.belowPercent) +
                          "% right at the first try in a question type, or stopped before a quarter of the lesson.",
                      width);
  const std::vector<const Student*> needing = studentsNeedingHelp(report);
  if (needing.empty()) return text + "No student.\n";
  std::vector<std::vector<std::string>> rows;
  for (const Student* student : needing) {
    std::string reasons;
    // The reasons are joined by ", " because the "Why" column wraps as a list and looks for that
    // separator to break between reasons.
    for (const std::string& reason : student->helpReasons) reasons += (reasons.empty() ? "" : ", ") + reason;
    rows.push_back({cellText(shownLogin(student->latest)), cellText(student->latest.classSection), reasons});
  }
  // On a narrow terminal the login is cut down to 8 characters at the least and the class to 5,
  // while the reasons wrap and lose nothing. At their narrowest the columns take 8 + 5 + 20 and
  // two gaps of 2, 37 characters in all.
  return text +
         textTable({{"Login", Align::Left, 8}, {"Class", Align::Left, 5}, {"Why", Align::Left, 20, Overflow::WrapList}},
                   rows, width);
}

std::string classTotalsPart(const ClassReport& report, std::size_t width) {
  const ClassSummary& summary = report.summary;
  return "\n" +
         wrappedText("Right at the first try, all students: spelling " + shareText(summary.spelling) + ", sound " +
                         shareText(summary.pronunciation) + ", sentence " + shareText(summary.sentence) + ".",
                     width);
}

std::string sectionsPart(const ClassReport& report, std::size_t width) {
  // One section alone has nothing to be compared with, so the whole part is left out, heading
  // included.
  if (report.sections.size() < 2) return "";
  std::vector<std::vector<std::string>> rows;
  for (const SectionSummary& section : report.sections) {
    // The mean is a whole number with its fraction dropped: a total of 250 over 3 students gives
    // 83. The max keeps a section without students from dividing by zero.
    rows.push_back({cellText(section.section), std::to_string(section.students), std::to_string(section.needHelp),
                    std::to_string(section.scoreTotal / std::max(section.students, 1)), percentText(section.spelling),
                    percentText(section.pronunciation), percentText(section.sentence)});
  }
  return "\nBy class section\n" +
         wrappedText("Mean score of the latest lessons; Spell%, Sound%, Sent.%: right at the first try.", width) +
         textTable({{"Class"},
                    {"Students", Align::Right},
                    {"Need help", Align::Right},
                    {"Mean score", Align::Right},
                    {"Spell%", Align::Right},
                    {"Sound%", Align::Right},
                    {"Sent.%", Align::Right}},
                   rows, width);
}

std::string studentsPart(const ClassReport& report, std::size_t width) {
  // Only login, class and trend may be narrowed; the figures and the date keep their full width,
  // since a cut number would mislead. The cells pushed below must follow this order, as the table
  // matches them to columns by position.
  const std::vector<TableColumn> columns = {{"Login", Align::Left, 8}, {"Class", Align::Left, 5},
                                            {"Date", Align::Left},     {"Score", Align::Right},
                                            {"Items", Align::Right},   {"All%", Align::Right},
                                            {"Spell%", Align::Right},  {"Sound%", Align::Right},
                                            {"Sent.%", Align::Right},  {"Trend", Align::Left, 5, Overflow::Wrap}};
  std::vector<std::vector<std::string>> rows;
  rows.reserve(report.students.size());
  for (const Student& student : report.students) {
    const StudentRow& row = student.latest;
    rows.push_back({cellText(shownLogin(row)), cellText(row.classSection), row.date, scoreText(row),
                    std::to_string(row.itemsReached), percentText(row.overall()), percentText(row.spelling),
                    percentText(row.pronunciation), percentText(row.sentence), trendText(student)});
  }
  return "\nStudents, " + orderWords(report.options.order) + "\n" +
         wrappedText(
             "The latest lesson of each. Items: items reached. All%, Spell%, Sound%, Sent.%: questions right "
             "at the first try, all and by type. Trend: All% of each lesson, the latest last.",
             width) +
         textTable(columns, rows, width);
}

// The group's question decides which tally stands beside each item, spelling or pronunciation, so
// an item can show different figures in two groups. The ", " between entries is where the
// "Hardest" column may break.
std::string hardestText(const RuleGroup& group) {
  std::string text;
  for (const ItemRow& item : group.hardest) {
    const FirstTries& tries = group.question == ItemQuestion::Spelling ? item.spelling : item.pronunciation;
    text += (text.empty() ? "" : ", ") + item.singular + " " + triesText(tries);
  }
  return text;
}

std::string rulesPart(const ClassReport& report, std::size_t width) {
  std::vector<std::vector<std::string>> rows;
  for (const RuleGroup& group : report.rules) {
    // A plural class with no items in this report gets no row.
    if (group.items == 0) continue;
    rows.push_back({ruleName(group), std::to_string(group.items), shareText(group.tries), hardestText(group)});
  }
  return "\nBy plural class\n" +
         wrappedText(
             "Right: the class's first tries at the spelling (or sound) of the items of each class. "
             "Hardest: students who missed it, of those who answered.",
             width) +
         textTable({{"Class"},
                    {"Items", Align::Right},
                    {"Right", Align::Left},
                    {"Hardest", Align::Left, 12, Overflow::WrapList}},
                   rows, width);
}

// "wrong: spelling ES x2, S x1, sound S x1, typed SHELF x2, 1 more", each tally an entry of its own.
std::string wrongAnswersText(const ItemRow& item) {
  std::string text;
  // Adds one question's tallies, or nothing when there are none, with a comma only between parts.
  // With no wrong spellings and "S x1" for sound, the text begins "sound S x1". An item without
  // wrong answers therefore gives an empty string, which the items' table relies on to leave out
  // the extra lines.
  auto add = [&](const char* question, const std::string& tallies) {
    if (!tallies.empty()) text += (text.empty() ? "" : ", ") + std::string(question) + " " + tallies;
  };
  add("spelling", talliesText(item.wrongSpellings));
  add("sound", talliesText(item.wrongSounds));
  add("typed", cellText(wrongWordsText(item)));
  return text;
}

// Each item's row, then its wrong answers on lines of their own below it, broken only between tallies.
std::string itemsPart(const ClassReport& report, std::size_t width) {
  constexpr std::string_view kIndent = "    ";
  // No column here gives a narrowest width, so all of them keep the width of their cells, and the
  // table may run past a narrow terminal.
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
  // The rows are asked for one by one rather than as a finished table, so that wrong answers can
  // go between them while the columns stay aligned over all items. The first entry is the heading,
  // so item 0 is in entry 1, which is why the loop below adds one to the index.
  const std::vector<std::string> lines = tableRows(columns, rows, width);
  std::string text = "\nItems, hardest first\n" +
                     wrappedText(
                         "Classes: the plural's spelling / sound class. Stud.: students who reached the item. "
                         "Spell, Sound, Sent.: students who missed the question at the first try / students "
                         "who answered it. Below each item: the wrong answers, most often first.",
                         width) +
                     lines.front();
  // Room is taken off for the indent: 80 leaves 76. At a width of 8 or less the full width is
  // kept, because subtracting 4 from a smaller unsigned number would wrap round to a huge one; the
  // indented lines may then exceed the width.
  const std::size_t listWidth = width > 2 * kIndent.size() ? width - kIndent.size() : width;
  for (std::size_t index = 0; index < report.items.size(); ++index) {
    text += lines[index + 1];
    const std::string wrong = wrongAnswersText(report.items[index]);
    if (wrong.empty()) continue;
    // The word "wrong:" has no separator after it, so it counts as part of the first entry and
    // appears once. The indent is added to each line after wrapping, which is why the list was
    // given less room.
    for (const std::string& line : wrappedList("wrong: " + wrong, listWidth))
      text += std::string(kIndent) + line + "\n";
  }
  return text;
}

// Builds one page in three steps: a summary with any reasons for help, a table of all lessons, and
// the questions missed in the latest lesson. The page opens with a newline, which parts it from
// the title or the page before.
std::string studentPage(const ClassReport& report, const Student& student, std::size_t width) {
  const StudentRow& latest = student.latest;
  std::string text = "\n" + wrappedText(shownLogin(latest) + ", class " + latest.classSection + ": " +
                                            counted(latest.itemsReached, "item", "items") + " reached of " +
                                            std::to_string(report.lessonItems) + ", score " + scoreText(latest),
                                        width);
  for (const std::string& reason : student.helpReasons) text += wrappedText("Needs help: " + reason + ".", width);
  std::vector<std::vector<std::string>> lessons;
  // Earlier lessons and the latest go through the same function, so their cells cannot fall out of
  // step with the headings below.
  auto addLesson = [&](const StudentRow& row) {
    lessons.push_back({row.date, row.time, scoreText(row), std::to_string(row.itemsReached), percentText(row.overall()),
                       percentText(row.spelling), percentText(row.pronunciation), percentText(row.sentence)});
  };
  for (const StudentRow& row : student.earlier) addLesson(row);
  // Added after the earlier ones, so the latest lesson is the bottom row.
  addLesson(latest);
  text += textTable({{"Date"},
                     {"Time"},
                     {"Score", Align::Right},
                     {"Items", Align::Right},
                     {"All%", Align::Right},
                     {"Spell%", Align::Right},
                     {"Sound%", Align::Right},
                     {"Sent.%", Align::Right}},
                    lessons, width);
  const std::vector<MissedQuestion> missed = missedQuestions(student, report.bank);
  text += "\nMissed at the first try in the latest lesson: " +
          (missed.empty() ? std::string("none") : std::to_string(missed.size())) + "\n";
  std::vector<std::vector<std::string>> rows;
  for (const MissedQuestion& question : missed) {
    std::string answered;
    // Each answer is made printable before joining, and the joined cell then has its tabs
    // replaced. The column breaks between answers at the ", ".
    for (const std::string& answer : question.answered)
      answered += (answered.empty() ? "" : ", ") + shownAnswer(answer);
    rows.push_back({std::to_string(question.slot), question.singular, questionName(question.question),
                    cellText(answered), question.right});
  }
  // A table without rows would still print its headings, so it is skipped when the line above
  // already says "none".
  if (!rows.empty()) {
    text += textTable({{"#", Align::Right},
                       {"Item", Align::Left, 6, Overflow::Wrap},
                       {"Question"},
                       {"Answered", Align::Left, 10, Overflow::WrapList},
                       {"Right answer", Align::Left, 8, Overflow::Wrap}},
                      rows, width);
  }
  return text;
}

}  // namespace

// Joins the parts in reading order. Each part after the title brings its own leading newline, so
// one that returns nothing, such as the sections, leaves no stray blank line. The conversion must
// stay last, after all widths have been counted.
std::string terminalReport(const ClassReport& report, std::size_t width) {
  std::string text = titleLines(report, width);
  text += needsHelpPart(report, width);
  text += classTotalsPart(report, width);
  text += sectionsPart(report, width);
  text += studentsPart(report, width);
  text += rulesPart(report, width);
  text += itemsPart(report, width);
  text += "\n" + wrappedText(summaryText(report.summary), width);
  return utf8Lines(text);
}

// Draws a page for every student the report holds and does no choosing itself, so the report must
// already be limited to the students wanted. When it holds none, the title is still printed,
// followed by a message.
std::string terminalStudentPages(const ClassReport& report, std::size_t width) {
  std::string text = titleLines(report, width);
  if (report.students.empty()) text += "\nNo student of that login name.\n";
  for (const Student& student : report.students) text += studentPage(report, student, width);
  return utf8Lines(text);
}

}  // namespace manyfold
