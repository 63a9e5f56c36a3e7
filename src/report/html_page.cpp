// The pages' parts in the order a teacher reads them; the styles keep table rows and charts whole across
// printed pages, repeat the tables' headings on each, start each student's page on a new sheet, and print
// the title, the folder and the date in every sheet's top margin. The students' table, the part that grows
// with the class, is written with as little markup as HTML allows: its cells' end tags are left out (HTML
// ends them), its figures are aligned by their column, and the sorting script reads the figures from the text.
#include "report/html_page.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <ostream>
#include <sstream>

#include "report/report_text.h"
#include "report/svg_charts.h"

namespace manyfold {

// The page's styles and its sorting script, report_page.css and .js embedded at build time.
extern const std::string_view kReportPageStyle;
// `extern` is needed on both: a const at namespace scope is otherwise local to its own source
// file. They stand outside the unnamed namespace below for the same reason, so that they link to
// the embedded text.
extern const std::string_view kReportPageScript;

namespace {

// The page's headings, in one place for when they are translated.
constexpr const char* kTomorrowHeading = "Tomorrow's lesson";
constexpr const char* kNeedsHelpHeading = "Needs help";
constexpr const char* kBehindHeading = "Behind";
constexpr const char* kCheckHeading = "Logins and files to check";
constexpr const char* kQuestionTypesHeading = "Right at the first try, by question";
constexpr const char* kSectionsHeading = "By class section";
constexpr const char* kSpreadHeading = "How accurate the students are";
constexpr const char* kHardestHeading = "The hardest items";
constexpr const char* kStudentsHeading = "Students";
constexpr const char* kRulesHeading = "By plural class";
constexpr const char* kItemsHeading = "Items, hardest first";
// Like the other headings, this goes onto the page as it stands, without htmlText, so a
// translation must write its special characters as HTML entities, as the arrow is written here.
constexpr const char* kMissedHeading =
    "Missed at the first try in the latest lesson: what was answered &rarr; the right answer";

// A CSS string inside the page's style element: every character that could end the string or the element
// written as a CSS escape ("\\3c " for "<").
std::string cssString(const std::string& text) {
  std::string css = "\"";
  for (char character : text) {
    if (std::string_view("\"'\\<>&").find(character) != std::string_view::npos) {
      char escape[8];
      // The space after the hex digits ends the escape and is not shown. Without it a following
      // letter or digit could be read as part of the code: "<b" becomes "\3c b", while "\3cb"
      // would be one other character. The longest escape here is four characters and the closing
      // zero, which fits the buffer.
      std::snprintf(escape, sizeof escape, "\\%x ", static_cast<unsigned char>(character));
      css += escape;
    } else {
      css += character;
    }
  }
  return css + "\"";
}

// The folder name goes through cssString and not htmlText, because a browser does not decode HTML
// entities inside a style element. With no date the right-hand box gets an empty string, so the
// rule stays well formed.
std::string runningTitle(const ClassReport& report) {
  return "@page { @top-left { content: " + cssString(utf8Text("Class report: " + report.folderName)) +
         "; font: 8pt sans-serif; color: #444; } @top-right { content: " +
         cssString(report.madeOn.empty() ? std::string() : "made " + report.madeOn) +
         "; font: 8pt sans-serif; color: #444; } @bottom-right { content: counter(page) \" of \" counter(pages);"
         " font: 8pt sans-serif; color: #444; } }\n";
}

// `content` is markup already and is written as it is: a caller with plain text must pass it
// through htmlText first. `kind` becomes the cell's class, and a null one leaves the attribute
// out.
std::string cell(const std::string& content, const char* kind = nullptr) {
  return kind ? "<td class=\"" + std::string(kind) + "\">" + content + "</td>" : "<td>" + content + "</td>";
}

std::string numberCell(const std::string& content) { return cell(content, "number"); }

std::string missedText(const FirstTries& tries) {
  return std::to_string(tries.missed()) + " of " + std::to_string(tries.judged);
}

// Each answer of a list kept on one line, the list broken only between them; a long typed line may wrap.
std::string tallyList(const std::vector<Tally>& tallies, int more = 0) {
  // Counted in bytes of the answer alone, without what tallyText adds to it. An answer of 24 bytes
  // still stays on one line; one of 25 gets the class that may wrap.
  constexpr std::size_t kLongAnswer = 24;
  std::string html;
  for (const Tally& tally : tallies) {
    const char* kind = tally.text.size() > kLongAnswer ? "tally long" : "tally";
    html += (html.empty() ? "" : ", ") + std::string("<span class=\"") + kind + "\">" + htmlText(tallyText(tally)) +
            "</span>";
  }
  if (more > 0) html += ", <span class=\"tally\">" + std::to_string(more) + " more</span>";
  return html;
}

// Both row arguments are finished markup whose rows end in a newline; the heading rows go into a
// thead of their own, the part a browser can repeat on each printed sheet.
std::string table(const std::string& headingRows, const std::string& bodyRows, const char* kind = nullptr) {
  return std::string(kind ? "<table class=\"" + std::string(kind) + "\">" : "<table>") + "\n<thead>\n" + headingRows +
         "</thead>\n<tbody>\n" + bodyRows + "</tbody>\n</table>\n";
}

// Letters and digits as they are, every other byte as "_" and its code.
std::string anchorPart(const std::string& text) {
  std::string part;
  for (char character : text) {
    const auto code = static_cast<unsigned char>(character);
    // The underscore and the hyphen are coded too ("_95" and "_45"), so a bare "-" in a page id
    // comes from studentPageId's joins. "A B" becomes "A_32B". The unsigned code matters: isalnum
    // must not be given a negative value, and the test against 0x80 keeps the locale from
    // accepting bytes of longer characters.
    part += code < 0x80 && std::isalnum(code) ? std::string(1, character) : "_" + std::to_string(code);
  }
  return part;
}

// Returns markup, so callers must not escape it again. The link is the URL's prefix with the page
// id put straight after it, so `studentPageUrl` has to end where the id begins, such as with a
// slash or a number sign.
std::string studentName(const Student& student, const HtmlOptions& options) {
  std::string name = htmlText(shownStudent(student));
  if (options.studentPageUrl.empty()) return name;
  return "<a href=\"" + htmlText(options.studentPageUrl + studentPageId(student)) + "\">" + name + "</a>";
}

// A row without a score shows "-", which keeps a missing score apart from a score of 0.
std::string scoreText(const StudentRow& row) { return row.lastScore ? std::to_string(*row.lastScore) : "-"; }

std::string sectionText(const ClassReport& report, const std::string& section) {
  return htmlText(shownSection(report.options.sectionNames, section));
}

// Takes plain texts and escapes each one here, so the callers hand over the report's wording
// unescaped.
std::string listItems(const std::vector<std::string>& texts) {
  std::string html = "<ul>\n";
  for (const std::string& text : texts) html += "<li>" + htmlText(text) + "</li>\n";
  return html + "</ul>\n";
}

std::string tomorrowPart(const ClassReport& report) {
  const TomorrowsLesson& tomorrow = report.tomorrow;
  std::string html = "<section class=\"tomorrow\">\n<h2>" + std::string(kTomorrowHeading) + "</h2>\n";
  // This early return closes the section itself; a new way out of this function must do the same,
  // or the rest of the page would fall inside the section.
  if (report.students.empty()) return html + "<p>No student's lesson yet.</p>\n</section>\n";
  if (tomorrow.rules.empty()) {
    html += "<p>Every plural class " + std::to_string(kRevisitBelowPercent) + "% or more right at the first try.</p>\n";
  } else {
    std::vector<std::string> rules;
    for (const FocusRule& rule : tomorrow.rules) rules.push_back(focusRuleText(rule));
    html += "<p>The plural classes missed most:</p>\n" + listItems(rules);
  }
  // Unlike the plural classes, which get a sentence of their own when none is listed, an empty
  // list of words or of changed students leaves its paragraph out.
  if (!tomorrow.words.empty()) {
    std::vector<std::string> words;
    for (const FocusWord& word : tomorrow.words) words.push_back(focusWordText(word));
    html += "<p>The words missed most at the first try:</p>\n" + listItems(words);
  }
  // The shared wording for both directions: the paragraphs differ in "Improved by" or "Fell back
  // by" before it and in the students named after it. It is escaped together with the names.
  const std::string points = std::to_string(kChangePoints) + " points or more since their earlier lesson: ";
  if (!tomorrow.improved.empty())
    html += "<p>Improved by " + htmlText(points + changesText(tomorrow.improved)) + ".</p>\n";
  if (!tomorrow.fellBack.empty())
    html += "<p>Fell back by " + htmlText(points + changesText(tomorrow.fellBack)) + ".</p>\n";
  return html + "</section>\n";
}

// A list of students with why they are on it, a row at a time straight onto the page (it may be long).
void writeWhyList(std::ostream& out, const ClassReport& report, const HtmlOptions& options,
                  const std::vector<const Student*>& students, const std::function<std::string(const Student&)>& why) {
  if (students.empty()) {
    out << "<p>No student.</p>\n";
    return;
  }
  out << "<table class=\"help\">\n<thead>\n<tr><th>Login name</th><th>Class</th><th>Why</th></tr>\n</thead>\n<tbody>\n";
  for (const Student* student : students) {
    // The name, the section and the text from `why` are put in as markup. `why` therefore has to
    // escape what it returns, as both callers' lambdas do; plain text from it would reach the page
    // unescaped.
    out << "<tr>" << cell(studentName(*student, options)) << cell(sectionText(report, student->latest.classSection))
        << cell(why(*student), "why") << "</tr>\n";
  }
  out << "</tbody>\n</table>\n";
}

void writeNeedsHelp(std::ostream& out, const ClassReport& report, const HtmlOptions& options) {
  // The rule is printed with the percentage this report was made with, not the default, so the
  // note agrees with a list made under a changed limit.
  out << "<h2>" << kNeedsHelpHeading << "</h2>\n<p class=\"note\">"
      << htmlText(needsHelpRule(report.options.belowPercent)) << "</p>\n";
  writeWhyList(out, report, options, studentsNeedingHelp(report), [](const Student& student) {
    std::string reasons;
    // Each reason is escaped by itself and the separator is added between them, since writeWhyList
    // writes the result unchanged.
    for (const std::string& reason : student.helpReasons) reasons += (reasons.empty() ? "" : "; ") + htmlText(reason);
    return reasons;
  });
}

void writeBehind(std::ostream& out, const ClassReport& report, const HtmlOptions& options) {
  out << "<h2>" << kBehindHeading << "</h2>\n<p class=\"note\">" << htmlText(behindRule()) << "</p>\n";
  // The lambda holds `report` by reference, which is enough as writeWhyList calls it only while it
  // runs and does not keep it.
  writeWhyList(out, report, options, studentsBehind(report),
               [&](const Student& student) { return htmlText(behindText(student, report.options.sectionNames)); });
}

// Gathers plain notes from two sources, the logins shared by students first and then each
// student's file notes with the student's name in front, and escapes them once when the list is
// written. With no notes the heading is left out as well.
std::string filesToCheckPart(const ClassReport& report) {
  std::vector<std::string> notes;
  for (const SharedLogin& login : report.sharedLogins)
    notes.push_back(sharedLoginText(login, report.options.sectionNames));
  for (const Student& student : report.students) {
    for (const std::string& note : student.fileNotes) notes.push_back(shownStudent(student) + ": " + note);
  }
  if (notes.empty()) return "";
  std::string html = "<h2>" + std::string(kCheckHeading) + "</h2>\n<ul class=\"check\">\n";
  for (const std::string& note : notes) html += "<li>" + htmlText(note) + "</li>\n";
  return html + "</ul>\n";
}

std::string questionTypesPart(const ClassReport& report) {
  const ClassSummary& summary = report.summary;
  const std::vector<ShareBar> bars = {{"spelling", "right", summary.spelling.right, summary.spelling.judged},
                                      {"sound", "right", summary.pronunciation.right, summary.pronunciation.judged},
                                      {"sentence", "right", summary.sentence.right, summary.sentence.judged}};
  // With no students the whole part is dropped, heading included, so no chart is drawn from three
  // empty shares.
  if (summary.students == 0) return "";
  return "<h2>" + std::string(kQuestionTypesHeading) + "</h2>\n<figure>\n" +
         shareChart(bars, "The share of first tries right, by question") +
         "<figcaption>All students' latest lessons.</figcaption>\n</figure>\n";
}

std::string sectionsPart(const ClassReport& report) {
  // A single section would give a table of one row with nothing to compare it with, so the part
  // appears from two sections on.
  if (report.sections.size() < 2) return "";
  std::string rows;
  for (const SectionSummary& section : report.sections) {
    rows += "<tr>" + cell(sectionText(report, section.section)) + numberCell(std::to_string(section.students)) +
            numberCell(std::to_string(section.needHelp)) +
            numberCell(std::to_string(section.scoreTotal / std::max(section.students, 1))) +
            numberCell(shareText(section.spelling)) + numberCell(shareText(section.pronunciation)) +
            numberCell(shareText(section.sentence)) + "</tr>\n";
  }
  return "<h2>" + std::string(kSectionsHeading) + "</h2>\n" +
         table(
             "<tr><th>Class</th><th class=\"number\">Students</th><th class=\"number\">Need help</th>"
             "<th class=\"number\">Mean score</th><th class=\"number\">Spelling right</th>"
             "<th class=\"number\">Sound right</th><th class=\"number\">Sentence right</th></tr>\n",
             rows);
}

// An empty chart is replaced by the `nothing` sentence, without a figure around it. Both texts are
// written unescaped, so callers pass fixed wording or finished markup.
std::string figure(const std::string& chart, const std::string& caption, const std::string& nothing) {
  if (chart.empty()) return "<p class=\"note\">" + nothing + "</p>\n";
  return "<figure>\n" + chart + "<figcaption>" + caption + "</figcaption>\n</figure>\n";
}

// The students' table, a row at a time straight onto the page.
void writeStudentsTable(std::ostream& out, const ClassReport& report, const HtmlOptions& options) {
  // The eleven headings and the eleven cells of each row below must stay in the same order,
  // because the cells carry no class or name of their own. `data-sort` tells the sorting script
  // how to compare a column; the last one, a history of marks, has none and is not marked as
  // sortable.
  out << "<table class=\"sortable students\">\n<thead>\n<tr><th data-sort=\"text\">Login name</th>"
         "<th data-sort=\"text\">Class</th><th data-sort=\"text\">Date</th>"
         "<th class=\"number\" data-sort=\"number\">Mark</th><th class=\"number\" data-sort=\"number\">Score</th>"
         "<th class=\"number\" data-sort=\"number\">Items reached</th>"
         "<th class=\"number\" data-sort=\"number\">Items finished</th>"
         "<th class=\"number\" data-sort=\"number\">Spelling</th><th class=\"number\" data-sort=\"number\">Sound</th>"
         "<th class=\"number\" data-sort=\"number\">Sentence</th><th>Lessons</th></tr>\n</thead>\n<tbody>\n";
  for (const Student& student : report.students) {
    const StudentRow& row = student.latest;
    // Each new td ends the cell before it, and the next row or the end of the body ends the last
    // one. The figures are written bare, since the script reads them from the text; a figure
    // wrapped in more words would change what it sorts by.
    out << "<tr><td>" << studentName(student, options) << "<td>" << sectionText(report, row.classSection) << "<td>"
        << htmlText(row.date) << "<td>" << percentText(row.overall()) << "<td>" << scoreText(row) << "<td>"
        << row.itemsReached << "<td>" << row.itemsFinished << "<td>" << percentText(row.spelling) << "<td>"
        << percentText(row.pronunciation) << "<td>" << percentText(row.sentence) << "<td>"
        << htmlText(trendText(student)) << "\n";
  }
  out << "</tbody>\n</table>\n";
}

std::string hardestList(const RuleGroup& group) {
  std::string html;
  for (const ItemRow& item : group.hardest) {
    // A spelling class counts the misses at the spelling question and the other classes those at
    // the sound question, the same split the chart's caption describes. An item's sentence tries
    // play no part here.
    const FirstTries& tries = group.question == ItemQuestion::Spelling ? item.spelling : item.pronunciation;
    html += (html.empty() ? "" : ", ") + std::string("<span class=\"tally\">") + std::to_string(item.slot) + " " +
            htmlText(item.singular) + " (" + missedText(tries) + ")</span>";
  }
  return html;
}

std::string rulesPart(const ClassReport& report) {
  std::vector<ShareBar> bars;
  std::string rows;
  for (const RuleGroup& group : report.rules) {
    // Classes with no items get neither a bar nor a row, so the chart and the table list the same
    // classes in the same order. If the chart then comes out empty, figure writes its sentence
    // instead, and the table still follows with its headings.
    if (group.items == 0) continue;
    // The class name is escaped before it goes into the bar, as it is for the table's cell on the
    // next line.
    bars.push_back({htmlText(ruleName(group)), "right", group.tries.right, group.tries.judged});
    rows += "<tr>" + cell(htmlText(ruleName(group))) + numberCell(std::to_string(group.items)) +
            numberCell(shareText(group.tries)) + cell(hardestList(group)) + "</tr>\n";
  }
  return "<h2>" + std::string(kRulesHeading) + "</h2>\n" +
         figure(shareChart(bars, "The share of first tries right, by plural class"),
                "The class's first tries at the spelling (for a spelling class) or the sound (for a sound class) "
                "of the items of each class.",
                "No student reached an item.") +
         table(
             "<tr><th>Plural class</th><th class=\"number\">Items</th><th class=\"number\">Right at the first "
             "try</th><th>Hardest (missed at the first try, of those who answered)</th></tr>\n",
             rows);
}

std::string itemsTable(const ClassReport& report) {
  const std::string headings =
      "<tr><th class=\"number\">#</th><th>Item</th><th>Plural</th><th>Classes</th><th>Sentence</th>"
      "<th class=\"number\">Reached</th><th class=\"number\">Spelling missed</th>"
      "<th class=\"number\">Sound missed</th><th class=\"number\">Sentence missed</th><th>Spellings picked</th>"
      "<th>Sounds picked</th><th>Words typed</th></tr>\n";
  std::string rows;
  // Rows keep the order of `report.items`. Nothing is sorted here, so the "hardest first" of the
  // heading depends on the report having put them in that order.
  for (const ItemRow& item : report.items) {
    rows += "<tr>" + numberCell(std::to_string(item.slot)) + cell(htmlText(item.singular)) +
            cell(htmlText(item.plural)) + cell(htmlText(classesText(item)), "nowrap") +
            cell(htmlText(item.sentenceText)) + numberCell(std::to_string(item.reached)) +
            numberCell(missedText(item.spelling)) + numberCell(missedText(item.pronunciation)) +
            numberCell(missedText(item.sentence)) + cell(tallyList(item.wrongSpellings)) +
            cell(tallyList(item.wrongSounds)) + cell(tallyList(item.wrongWords, item.moreWrongWords)) + "</tr>\n";
  }
  return "<h2>" + std::string(kItemsHeading) +
         "</h2>\n<p class=\"note\">Missed: students who missed the question at the first "
         "try, of those who answered it. Wrong answers, most often first.</p>\n" +
         table(headings, rows, "items");
}

// One student's sheet, shared by the single page and the page of all students. Its id comes from
// studentPageId, the function the links in the tables use, so a link and its target agree as long
// as both go through it.
std::string studentPage(const ClassReport& report, const Student& student) {
  const StudentRow& latest = student.latest;
  std::string html = "<section class=\"student-page\" id=\"" + studentPageId(student) + "\">\n<h2>" +
                     htmlText(shownStudent(student)) + ", class " + sectionText(report, latest.classSection) +
                     "</h2>\n";
  html += "<p>" + std::to_string(latest.itemsReached) + " of " + std::to_string(report.lessonItems) +
          " items reached, mark " + percentText(latest.overall()) + " right at the first try, score " +
          scoreText(latest) + " (the lesson's points: " + htmlText(kScoreInBrief) + ").</p>\n";
  // The reasons, the note on being behind and the notes on the file each become a paragraph of
  // their own and are absent when there is nothing to say, so a student with none goes straight to
  // the table of lessons.
  for (const std::string& reason : student.helpReasons)
    html += "<p class=\"note\">Needs help: " + htmlText(reason) + ".</p>\n";
  if (student.behind)
    html += "<p class=\"note\">Behind: " + htmlText(behindText(student, report.options.sectionNames)) + ".</p>\n";
  for (const std::string& note : student.fileNotes) html += "<p class=\"note\">File: " + htmlText(note) + ".</p>\n";
  std::string lessons;
  auto addLesson = [&](const StudentRow& row) {
    lessons += "<tr>" + cell(htmlText(row.date), "nowrap") + cell(htmlText(row.time), "nowrap") +
               numberCell(percentText(row.overall())) + numberCell(scoreText(row)) +
               numberCell(std::to_string(row.itemsReached)) + numberCell(shareText(row.spelling)) +
               numberCell(shareText(row.pronunciation)) + numberCell(shareText(row.sentence)) + "</tr>\n";
  };
  // The earlier lessons come in their stored order and the latest is added last, so there is at
  // least one row even for a student with a single lesson.
  for (const StudentRow& row : student.earlier) addLesson(row);
  addLesson(latest);
  html += table(
      "<tr><th>Lesson of</th><th>Time</th><th class=\"number\">Mark</th><th class=\"number\">Score</th>"
      "<th class=\"number\">Items</th><th class=\"number\">Spelling right</th><th class=\"number\">Sound right</th>"
      "<th class=\"number\">Sentence right</th></tr>\n",
      lessons);
  // The misses are worked out now from the student's latest lesson and the bank, not read from
  // ready-made rows, so this page needs a report whose bank is the one its lessons were read with.
  const std::vector<MissedQuestion> missed = missedQuestions(student, report.bank);
  if (missed.empty())
    return html + "<p>No question of the latest lesson was missed at the first try.</p>\n</section>\n";
  // One row per item, a column per question, so that a whole lesson's misses fit one sheet.
  std::string rows;
  // Groups neighbours with the same slot, so the misses of one item must stand together or the
  // item would get two rows. Misses at slots 3, 3, 7 give one row from positions 0 and 1 and one
  // from position 2. The inner loop takes at least the entry at `first`, so the outer one always
  // moves on.
  for (std::size_t first = 0; first < missed.size();) {
    std::string cells[3];
    std::size_t next = first;
    for (; next < missed.size() && missed[next].slot == missed[first].slot; ++next) {
      // The question's own value picks the column, so the enum has to run from 0 to 2 in the order
      // of the headings: spelling, sound, sentence. A question that was right at the first try
      // leaves its cell empty.
      cells[static_cast<int>(missed[next].question)] = "<span class=\"tally long\">" +
                                                       htmlText(compactAnswers(missed[next].answered)) +
                                                       "</span> &rarr; <b>" + htmlText(missed[next].right) + "</b>";
    }
    rows += "<tr>" + numberCell(std::to_string(missed[first].slot)) + cell(htmlText(missed[first].singular)) +
            cell(cells[0]) + cell(cells[1]) + cell(cells[2]) + "</tr>\n";
    first = next;
  }
  return html + "<h3>" + std::string(kMissedHeading) + "</h3>\n" +
         table("<tr><th class=\"number\">#</th><th>Item</th><th>Spelling</th><th>Sound</th><th>Sentence</th></tr>\n",
               rows) +
         "</section>\n";
}

// File names and reasons are escaped one by one, and with no skipped files not even the
// introducing sentence is written.
std::string skippedList(const std::vector<SkippedFile>& skipped) {
  if (skipped.empty()) return "";
  std::string html = "<p>These files were not read:</p>\n<ul class=\"skipped\">\n";
  for (const SkippedFile& file : skipped) {
    html += "<li>" + htmlText(file.fileName) + ": " + htmlText(file.reason) + "</li>\n";
  }
  return html + "</ul>\n";
}

std::string scriptElement(const HtmlOptions& options) {
  // With no URL the script is put inside the page, which then works as one file. It is not
  // escaped, since a browser reads a script element's text without decoding entities; for the same
  // reason the script's text must not hold its own closing tag.
  if (options.scriptUrl.empty()) return "<script>\n" + std::string(kReportPageScript) + "</script>\n";
  return "<script src=\"" + htmlText(options.scriptUrl) + "\"></script>\n";
}

// The document's start, with its styles and `title`, up to the first heading.
void documentStart(std::ostream& out, const ClassReport& report, const std::string& title) {
  // Takes a plain title and escapes it here. It leaves the body open, so each writer that calls it
  // must end the document itself. The running title follows the main styles, so where the two set
  // the same margin box the later rule wins.
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
      << htmlText(title) << "</title>\n<style>\n"
      << kReportPageStyle << runningTitle(report) << "</style>\n</head>\n<body>\n";
}

}  // namespace

// Gives the same text that scriptElement puts into the page when no script URL is set, so a page
// that links to the script and one that carries it behave alike.
std::string_view reportPageScript() { return kReportPageScript; }

std::string studentPageId(const Student& student) {
  // Built from the latest lesson, so a student whose latest lesson is in another section gets
  // another id. Class "7B" with login "ana" gives "7B-ana"; a machine "PC 2" makes it
  // "7B-ana-PC_322", which keeps apart students who share a login on different machines.
  std::string id = anchorPart(student.latest.classSection) + "-" + anchorPart(student.latest.loginName);
  if (!student.machine.empty()) id += "-" + anchorPart(student.machine);
  return id;
}

const Student* studentWithPageId(const ClassReport& report, std::string_view id) {
  // Builds each student's id and compares it, so ids never have to be decoded back into names. The
  // first match wins. The pointer refers into `report.students` and is good only while the report
  // lives and that list is unchanged.
  for (const Student& student : report.students) {
    if (studentPageId(student) == id) return &student;
  }
  return nullptr;
}

void writeHtmlPage(std::ostream& out, const ClassReport& report, const HtmlOptions& options) {
  const std::string folder = htmlText(report.folderName);
  // documentStart gets the plain folder name because it escapes the title itself; the copy escaped
  // above is for the body, and passing that one here would escape it twice.
  documentStart(out, report, "Class report: " + report.folderName);
  out << "<h1>Class report" << (report.options.section.empty() ? "" : ", class " + htmlText(report.options.section))
      << "</h1>\n<p class=\"note\">" << folder << (report.madeOn.empty() ? "" : ", made " + report.madeOn) << "</p>\n";
  out << "<p class=\"summary\">" << htmlText(summaryText(report.summary)) << "</p>\n" << skippedList(report.skipped);
  const std::string names = sectionNamesText(report.options.sectionNames);
  // The line on section names is left out when no names were given, and the tables then show the
  // sections as shownSection gives them.
  if (!names.empty()) out << "<p>Class sections: " << htmlText(names) << "</p>\n";
  out << tomorrowPart(report);
  writeNeedsHelp(out, report, options);
  writeBehind(out, report, options);
  out << filesToCheckPart(report) << questionTypesPart(report) << sectionsPart(report);
  out << "<h2>" << kSpreadHeading << "</h2>\n"
      << figure(accuracySpreadChart(report.spread),
                "How many students answered each share of their first tries right, in their latest lesson.",
                "No student answered a question.");
  out << "<h2>" << kHardestHeading << "</h2>\n"
      << figure(hardestItemsChart(report.items),
                "The share of first tries missed (spelling, sound and sentence together) for the " +
                    std::to_string(std::min(report.items.size(), kItemsInChart)) + " hardest items.",
                "No student reached an item.");
  out << "<h2 class=\"tables\">" << kStudentsHeading
      << "</h2>\n<p class=\"note\">The latest lesson of each; click a heading to sort. "
         "Lessons: the mark of each lesson, the latest last. "
      << htmlText(markAndScoreNote()) << "</p>\n";
  // The long tables are laid out only as they come into view, so that a large class's page opens at once.
  out << "<div class=\"long\">\n";
  // Written straight to `out`, so the rows of a large class are never gathered into one string
  // first; the smaller parts around it are built whole and then written.
  writeStudentsTable(out, report, options);
  out << "</div>\n" << rulesPart(report) << "<div class=\"long\">\n" << itemsTable(report) << "</div>\n";
  // The script comes after the tables because an embedded script runs as soon as the browser
  // reaches it, and the headings it sorts by must be there by then.
  out << scriptElement(options) << "</body>\n</html>\n";
}

// Holds the whole page in memory; a caller that has a stream can use writeHtmlPage and avoid the
// copy.
std::string htmlPage(const ClassReport& report, const HtmlOptions& options) {
  std::ostringstream page;
  writeHtmlPage(page, report, options);
  return page.str();
}

// A complete document for one student, with the same styles and running title as the class report.
// It has no sortable table, so it carries no script.
void writeStudentPage(std::ostream& out, const ClassReport& report, const Student& student) {
  documentStart(out, report, shownStudent(student) + ": class report " + report.folderName);
  out << studentPage(report, student) << "</body>\n</html>\n";
}

void writeStudentPages(std::ostream& out, const ClassReport& report) {
  // No heading of its own: the first student's page is the first sheet, and every sheet has the title.
  documentStart(out, report, "Students' pages: class report " + report.folderName);
  if (report.students.empty()) out << "<p>No student.</p>\n";
  // Pages follow the order of `report.students`, written one at a time; the styles start each on a
  // new sheet.
  for (const Student& student : report.students) out << studentPage(report, student);
  out << "</body>\n</html>\n";
}

// Returns only the section, without a document around it, for a caller that puts it into a page of
// its own; the styles are then that page's to supply.
std::string tomorrowsLessonHtml(const ClassReport& report) { return tomorrowPart(report); }

}  // namespace manyfold
