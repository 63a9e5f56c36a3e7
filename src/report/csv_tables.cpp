// Rows of fields, each field UTF-8 and quoted only where CSV needs it.
#include "report/csv_tables.h"

#include "report/report_text.h"

namespace manyfold {

namespace {
constexpr std::string_view kRowEnd = "\r\n";

std::string csvRow(const std::vector<std::string>& fields) {
  std::string row;
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (index > 0) row += ',';
    row += fields[index];
  }
  return row + std::string(kRowEnd);
}

std::string csvNumber(long long number) { return std::to_string(number); }

std::string csvShare(const FirstTries& tries) { return tries.judged == 0 ? "" : percentText(tries); }
}  // namespace

std::string csvField(std::string_view text) {
  std::string field = utf8FromLatin1(text);
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
    field.insert(0, "'");
  }
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char character : field) quoted += character == '"' ? std::string("\"\"") : std::string(1, character);
  return quoted + "\"";
}

std::string studentsCsv(const std::vector<StudentRow>& students) {
  std::string csv = csvRow({"login name", "class section", "date", "time", "last score", "items reached",
                            "items finished", "spelling right at first try", "pronunciation right at first try",
                            "sentence right at first try", "file"});
  for (const StudentRow& student : students) {
    csv += csvRow({csvField(student.loginName), csvField(student.classSection), csvField(student.date),
                   csvField(student.time), student.lastScore ? csvNumber(*student.lastScore) : "",
                   csvNumber(student.itemsReached), csvNumber(student.itemsFinished), csvShare(student.spelling),
                   csvShare(student.pronunciation), csvShare(student.sentence), csvField(student.fileName)});
  }
  return csv;
}

std::string itemsCsv(const std::vector<ItemRow>& items) {
  std::string csv = csvRow({"item", "singular", "students reached", "spelling answered", "spelling missed",
                            "pronunciation answered", "pronunciation missed", "sentence answered", "sentence missed",
                            "wrong spellings", "wrong sounds", "wrong words typed"});
  for (const ItemRow& item : items) {
    csv +=
        csvRow({csvNumber(item.slot), csvField(item.singular), csvNumber(item.reached), csvNumber(item.spelling.judged),
                csvNumber(item.spelling.missed()), csvNumber(item.pronunciation.judged),
                csvNumber(item.pronunciation.missed()), csvNumber(item.sentence.judged),
                csvNumber(item.sentence.missed()), csvField(talliesText(item.wrongSpellings)),
                csvField(talliesText(item.wrongSounds)), csvField(talliesText(item.wrongWords))});
  }
  return csv;
}

}  // namespace manyfold
