#pragma once
// manyfold-report's command line and what it does: read the folder, tell the files that are not score
// files, print the tables, write the page and the CSV files asked for; the status says how it went.
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace manyfold {

// Every score file was read and every output written.
inline constexpr int kReportDone = 0;
// The report was made, but some files were skipped: they are named on the error output.
inline constexpr int kReportSkippedFiles = 1;
// No report: a wrong command line, a folder that cannot be read, or a page or table that could not be written.
inline constexpr int kReportFailed = 2;

// Runs the report for the command line's arguments (without the program's name).
int runReport(const std::vector<std::string>& arguments, std::size_t terminalWidth, std::ostream& out,
              std::ostream& errors);

// The width to fit the tables to: the terminal's columns, else the COLUMNS variable's, else 80.
std::size_t reportWidth(std::optional<int> terminalColumns, const char* columnsVariable);

}  // namespace manyfold
