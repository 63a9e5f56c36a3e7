// Rows of fields, each field UTF-8 and quoted only where CSV needs it; numbers written as they are.
#include "report/csv_tables.h"

#include <ostream>
#include <vector>

#include "report/report_text.h"

namespace manyfold {

namespace {
constexpr std::string_view kRowEnd = "\r\n";
// U+FEFF in UTF-8. It marks the encoding only as the very first bytes, so each table writer puts
// it out before its heading row.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Writes the fields as given, with no quoting of its own: texts must have been through csvField,
// while numbers and the fixed headings hold nothing that needs it. An empty field still gets its
// comma, so later columns stay in place. The stream should be binary, since a text-mode one on
// Windows would turn the LF of kRowEnd into another CR LF.
void writeRow(std::ostream& out, const std::vector<std::string>& fields) {
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (index > 0) out << ',';
    out << fields[index];
  }
  out << kRowEnd;
}

std::string number(long long value) { return std::to_string(value); }

// No figure gives an empty cell, which a spreadsheet keeps apart from a real 0 percent.
std::string percentField(const FirstTries& tries) {
  const std::optional<int> percent = percentOf(tries);
  return percent ? std::to_string(*percent) : "";
}

// "S x4, IES x1": the tallies as the table has always had them, without the pages' count of students.
std::string countsText(const std::vector<Tally>& tallies) {
  std::string text;
  for (const Tally& tally : tallies) {
    // With two tallies or more the text holds commas, so callers must pass the result through
    // csvField.
    text += (text.empty() ? "" : ", ") + shownAnswer(tally.text) + " x" + std::to_string(tally.count);
  }
  return text;
}

// The separator depends on the text so far, not on the position: "a", "b" gives "a; b", but an
// empty first part leaves none behind.
std::string joined(const std::vector<std::string>& texts) {
  std::string text;
  for (const std::string& part : texts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

// The first twelve columns of writeStudentsCsv, in the order of its heading. The name comes from
// the student and the figures from `row`, which may be an earlier lesson.
std::vector<std::string> lessonFields(const Student& student, const StudentRow& row, const SectionNames& names) {
  return {csvField(student.machine.empty() ? row.loginName : shownStudent(student)),
          csvField(row.classSection),
          csvField(std::string(sectionName(names, row.classSection))),
          csvField(row.date),
          csvField(row.time),
          row.lastScore ? number(*row.lastScore) : "",
          number(row.itemsReached),
          number(row.itemsFinished),
          percentField(row.overall()),
          percentField(row.spelling),
          percentField(row.pronunciation),
          percentField(row.sentence)};
}

void writeQuestion(std::vector<std::string>& fields, const FirstTries& tries) {
  fields.push_back(number(tries.judged));
  fields.push_back(number(tries.missed()));
  // The share missed is the rest of the share right, so 67 right gives 33 and the two add up to
  // 100. The test for 0 must come first, because percentOf's result is dereferenced unchecked.
  fields.push_back(tries.judged == 0 ? "" : std::to_string(100 - *percentOf(tries)));
}
}  // namespace

// The order matters: the text is cleaned first, so the checks see what will be written, and the
// "'" goes in before the quoting, so it ends up inside the quotes. =A1,"x" becomes "'=A1,""x""".
// Numbers don't come through here, or a negative one would turn into text.
std::string csvField(std::string_view text) {
  std::string field = utf8Text(text);
  // front() on an empty string is undefined, hence the test for empty first.
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
    field.insert(0, "'");
  }
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char character : field) quoted += character == '"' ? std::string("\"\"") : std::string(1, character);
  return quoted + "\"";
}

void writeGradebookCsv(std::ostream& out, const ClassReport& report) {
  out << kByteOrderMark;
  writeRow(out,
           {"login name", "class section", "class name", "date", "score", "items reached", "right at first try (%)",
            "spelling right at first try (%)", "sound right at first try (%)", "sentence right at first try (%)"});
  for (const Student& student : report.students) {
    const StudentRow& row = student.latest;
    // These fields must keep the order of the heading above; nothing ties the two lists together
    // but their position.
    writeRow(out,
             {csvField(student.machine.empty() ? row.loginName : shownStudent(student)), csvField(row.classSection),
              csvField(std::string(sectionName(report.options.sectionNames, row.classSection))), csvField(row.date),
              row.lastScore ? number(*row.lastScore) : "", number(row.itemsReached), percentField(row.overall()),
              percentField(row.spelling), percentField(row.pronunciation), percentField(row.sentence)});
  }
}

void writeStudentsCsv(std::ostream& out, const ClassReport& report) {
  out << kByteOrderMark;
  writeRow(out,
           {"login name", "class section", "class name", "date", "time", "score", "items reached", "items finished",
            "right at first try (%)", "spelling right at first try (%)", "sound right at first try (%)",
            "sentence right at first try (%)", "lesson", "latest", "needs help", "file"});
  for (const Student& student : report.students) {
    // Starts again for each student: with two earlier lessons the rows are numbered 1, 2 and 3,
    // and the 3 is the latest.
    int lesson = 0;
    auto write = [&](const StudentRow& row, bool latest) {
      std::vector<std::string> fields = lessonFields(student, row, report.options.sectionNames);
      fields.push_back(number(++lesson));
      fields.push_back(latest ? "yes" : "no");
      // The reasons are kept per student and not per lesson, so only the latest row carries them.
      fields.push_back(latest ? csvField(joined(student.helpReasons)) : "");
      fields.push_back(csvField(row.fileName));
      writeRow(out, fields);
    };
    for (const StudentRow& row : student.earlier) write(row, false);
    write(student.latest, true);
  }
}

void writeItemsCsv(std::ostream& out, const ClassReport& report) {
  out << kByteOrderMark;
  writeRow(out, {"item",
                 "singular",
                 "plural",
                 "spelling class",
                 "sound class",
                 "sentence",
                 "students reached",
                 "spelling answered",
                 "spelling missed",
                 "spelling missed (%)",
                 "sound answered",
                 "sound missed",
                 "sound missed (%)",
                 "sentence answered",
                 "sentence missed",
                 "sentence missed (%)",
                 "wrong spellings",
                 "wrong sounds",
                 "wrong words typed",
                 "other wrong words"});
  for (const ItemRow& item : report.items) {
    const std::string classes = classesText(item);
    // The classes are split at the first " / ", which classesText must supply; the 3 is that
    // separator's length. "A / B" gives "A" and "B".
    std::vector<std::string> fields = {number(item.slot),
                                       csvField(item.singular),
                                       csvField(item.plural),
                                       csvField(classes.substr(0, classes.find(" / "))),
                                       csvField(classes.substr(classes.find(" / ") + 3)),
                                       csvField(item.sentenceText),
                                       number(item.reached)};
    // Three fields a call, in the heading's order of spelling, sound and sentence: with the seven
    // before and the four after they fill the twenty columns.
    writeQuestion(fields, item.spelling);
    writeQuestion(fields, item.pronunciation);
    writeQuestion(fields, item.sentence);
    fields.push_back(csvField(countsText(item.wrongSpellings)));
    fields.push_back(csvField(countsText(item.wrongSounds)));
    fields.push_back(csvField(countsText(item.wrongWords)));
    fields.push_back(number(item.moreWrongWords));
    writeRow(out, fields);
  }
}

}  // namespace manyfold
