// The report's CSV tables opened by a real spreadsheet: LibreOffice Calc, headless, converts each into a
// flat OpenDocument sheet, whose cells say what type Calc gave them: the scores and percentages must be
// numbers, the dates dates, and an accented login name must come through as its letters. The conversion is
// told the files are UTF-8 (comma-separated, quoted with "), as Calc's import dialog offers for a file that
// starts with the byte-order mark; without a dialog, Calc would take the system's 8-bit character set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/made_up_class.h"
#include "harness/temporary_folder.h"
#include "support/command_output.h"

namespace manyfold {
namespace {

namespace fs = std::filesystem;

using testing::contentsOf;
using testing::outputOf;

struct Cell {
  std::string type;   // office:value-type, empty for an empty cell
  std::string value;  // office:value or office:date-value
  std::string text;
};

std::string attribute(const std::string& tag, const std::string& name) {
  const std::size_t at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) return "";
  const std::size_t start = at + name.size() + 3;
  return tag.substr(start, tag.find('"', start) - start);
}

// The sheet's rows, each its cells with repeated empty cells written out.
std::vector<std::vector<Cell>> rowsOf(const std::string& sheet) {
  std::vector<std::vector<Cell>> rows;
  for (std::size_t row = sheet.find("<table:table-row"); row != std::string::npos;
       row = sheet.find("<table:table-row", row + 1)) {
    const std::size_t rowEnd = sheet.find("</table:table-row>", row);
    std::vector<Cell> cells;
    for (std::size_t cell = sheet.find("<table:table-cell", row); cell < rowEnd;
         cell = sheet.find("<table:table-cell", cell + 1)) {
      const std::string tag = sheet.substr(cell, sheet.find('>', cell) - cell);
      Cell read{attribute(tag, "office:value-type"), attribute(tag, "office:value"), ""};
      if (read.type == "date") read.value = attribute(tag, "office:date-value");
      if (!tag.ends_with("/")) {
        const std::size_t text = sheet.find("<text:p>", cell);
        const std::size_t close = sheet.find("</table:table-cell>", cell);
        if (text < close) read.text = sheet.substr(text + 8, sheet.find("</text:p>", text) - text - 8);
      }
      const std::string repeated = attribute(tag, "table:number-columns-repeated");
      const int copies = repeated.empty() ? 1 : std::min(std::stoi(repeated), 64);
      for (int copy = 0; copy < copies; ++copy) cells.push_back(read);
    }
    rows.push_back(cells);
  }
  return rows;
}

TEST(ReportSpreadsheetTest, CalcTakesTheNumbersAsNumbersTheDatesAsDatesAndTheAccentsAsLetters) {
  if (outputOf("command -v soffice").empty()) GTEST_SKIP() << "LibreOffice is not installed (setup.sh does)";
  testing::TemporaryFolder scratch("manyfold-sheet");
  const fs::path classFolder = scratch.path() / "class";
  fs::create_directory(classFolder);
  for (auto [name, bytes] : script::scoreFilesOf(script::madeUpClass(4, 7))) {
    if (name == "AANNA.KVX" || name == "BANNA.KVX" || name == "CANNA.KVX") {
      // ANNA becomes \xc4NNA in the header, as a login typed on a Latin-1 keyboard reads.
      const std::size_t headerEnd = bytes.find("\r\n");
      for (std::size_t at = bytes.find("ANNA"); at < headerEnd; at = bytes.find("ANNA", at + 1)) bytes[at] = '\xc4';
    }
    std::ofstream(classFolder / name, std::ios::binary) << bytes;
  }
  const fs::path tables = scratch.path() / "tables";
  const std::string run = outputOf(std::string(MANYFOLD_REPORT_PROGRAM) + " --section-name 'OPA = 7B' --csv '" +
                                   tables.string() + "' '" + classFolder.string() + "' 2>&1; echo status $?");
  ASSERT_NE(run.find("status 0"), std::string::npos) << run;

  const fs::path sheets = scratch.path() / "sheets";
  for (const char* table : {"gradebook", "students", "items"}) {
    outputOf("timeout 120 soffice -env:UserInstallation=file://" + (scratch.path() / "office").string() +
             " --headless --infilter=CSV:44,34,76 --convert-to fods --outdir '" + sheets.string() + "' '" +
             (tables / table).string() + ".csv' 2>&1");
  }
  const std::vector<std::vector<Cell>> gradebook = rowsOf(contentsOf(sheets / "gradebook.fods"));
  ASSERT_EQ(gradebook.size(), 5u) << "a heading and four students";
  EXPECT_EQ(gradebook[0].at(2).text, "class name");
  EXPECT_EQ(gradebook[0].at(6).text, "right at first try (%)");
  bool accented = false;
  for (std::size_t row = 1; row < gradebook.size(); ++row) {
    const std::vector<Cell>& cells = gradebook[row];
    ASSERT_GE(cells.size(), 10u);
    accented = accented || cells[0].text == "\xc3\x84NNA";
    EXPECT_EQ(cells[2].text, cells[1].text == "OPA" ? "7B" : "") << "the section's name";
    EXPECT_EQ(cells[3].type, "date") << cells[3].text;
    EXPECT_EQ(cells[3].value, "2026-03-09");
    for (std::size_t column : {4u, 5u, 6u, 7u, 8u, 9u}) {
      const std::string& type = cells[column].type;
      EXPECT_TRUE(type.empty() || type == "float") << row << ", " << column << ": " << type;
    }
    EXPECT_EQ(cells[4].type, "float") << "the score";
    EXPECT_EQ(cells[6].type, "float") << "the share right";
  }
  EXPECT_TRUE(accented) << contentsOf(tables / "gradebook.csv");

  const std::vector<std::vector<Cell>> students = rowsOf(contentsOf(sheets / "students.fods"));
  ASSERT_EQ(students.size(), 5u);
  for (std::size_t row = 1; row < students.size(); ++row) {
    EXPECT_EQ(students[row].at(3).type, "date");
    EXPECT_EQ(students[row].at(5).type, "float") << "the score";
  }
  const std::vector<std::vector<Cell>> items = rowsOf(contentsOf(sheets / "items.fods"));
  ASSERT_GT(items.size(), 6u);
  for (std::size_t row = 1; row < items.size(); ++row) {
    EXPECT_EQ(items[row].at(0).type, "float");
    EXPECT_EQ(items[row].at(6).type, "float") << "students reached";
    EXPECT_EQ(items[row].at(9).type.empty() ? "float" : items[row].at(9).type, "float") << "spelling missed (%)";
  }
}

}  // namespace
}  // namespace manyfold
