// The steps of a report: the command line, the folder, the messages for skipped files, the terminal's
// tables, then the page and the CSV files. The score files are opened for reading only, and no output is
// written under a score file's name.
#include "report/report_command.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string_view>

#include "report/class_report.h"
#include "report/csv_tables.h"
#include "report/html_page.h"
#include "report/report_text.h"
#include "report/terminal_report.h"

namespace manyfold {

namespace {

constexpr int kDefaultWidth = 80;

constexpr std::string_view kUsage =
    "Usage: manyfold-report [--html FILE] [--csv DIR] [FOLDER]\n"
    "The class report: reads every score file (a name ending in .KVX) in FOLDER, the current folder when none\n"
    "is given, and prints a table of the students, a table of the items, hardest first, and a summary.\n"
    "  --html FILE   also write the report as one web page with charts, ready to print on A4\n"
    "  --csv DIR     also write the two tables as DIR/students.csv and DIR/items.csv, for a spreadsheet\n"
    "  -h, --help    show this help\n"
    "  --version     show the version\n"
    "The score files are only read, never changed.\n"
    "Exit status: 0 every score file was read; 1 the report was made, but some files were skipped (each is\n"
    "named on the error output with the reason); 2 no report: a wrong command line, a folder that cannot be\n"
    "read, or a page or table that could not be written.\n";

struct ReportRequest {
  std::filesystem::path folder = ".";
  std::optional<std::filesystem::path> htmlFile;
  std::optional<std::filesystem::path> csvFolder;
};

enum class Parse { Run, Help, Version, Wrong };

// The option's value: the next argument, or the text after "=".
std::optional<std::string> optionValue(const std::vector<std::string>& arguments, std::size_t& index,
                                       std::string_view option) {
  const std::string& argument = arguments[index];
  if (argument == option) {
    if (index + 1 >= arguments.size() || arguments[index + 1].empty()) return std::nullopt;
    return arguments[++index];
  }
  const std::string value = argument.substr(option.size() + 1);
  if (value.empty()) return std::nullopt;
  return value;
}

bool isOption(const std::string& argument, std::string_view option) {
  return argument == option || argument.starts_with(std::string(option) + "=");
}

Parse parseArguments(const std::vector<std::string>& arguments, ReportRequest& request, std::ostream& errors) {
  bool folderGiven = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    if (argument == "--help" || argument == "-h") return Parse::Help;
    if (argument == "--version") return Parse::Version;
    if (isOption(argument, "--html") || isOption(argument, "--csv")) {
      const bool html = isOption(argument, "--html");
      const std::optional<std::string> value = optionValue(arguments, index, html ? "--html" : "--csv");
      if (!value) {
        errors << "manyfold-report: " << (html ? "--html needs the page's file name" : "--csv needs a folder") << "\n";
        return Parse::Wrong;
      }
      (html ? request.htmlFile : request.csvFolder) = *value;
    } else if (argument.starts_with("-") || folderGiven) {
      errors << "manyfold-report: " << (folderGiven ? "more than one folder: " : "unknown option ") << argument << "\n";
      return Parse::Wrong;
    } else {
      request.folder = argument;
      folderGiven = true;
    }
  }
  if (request.htmlFile && isScoreFileName(request.htmlFile->filename().string())) {
    errors << "manyfold-report: the page may not have a score file's name: " << request.htmlFile->string() << "\n";
    return Parse::Wrong;
  }
  return Parse::Run;
}

// Writes `bytes` to the file; returns why that failed, or nothing.
std::optional<std::string> writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return std::strerror(errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeError = errno;
  if (std::fclose(file) != 0 || !written) return std::strerror(written ? errno : writeError);
  return std::nullopt;
}

// Writes the outputs asked for; false when one of them could not be written (the error output says why).
bool writeOutputs(const ReportRequest& request, const ClassReport& report, std::ostream& out, std::ostream& errors) {
  bool allWritten = true;
  auto write = [&](const std::filesystem::path& path, const std::string& bytes) {
    if (const auto failure = writeFile(path, bytes)) {
      errors << "manyfold-report: cannot write " << path.string() << ": " << *failure << "\n";
      allWritten = false;
    } else {
      out << "Written: " << path.string() << "\n";
    }
  };
  if (request.htmlFile) write(*request.htmlFile, htmlPage(report));
  if (request.csvFolder) {
    std::error_code failure;
    std::filesystem::create_directory(*request.csvFolder, failure);
    write(*request.csvFolder / "students.csv", studentsCsv(report.students));
    write(*request.csvFolder / "items.csv", itemsCsv(report.items));
  }
  return allWritten;
}

}  // namespace

int runReport(const std::vector<std::string>& arguments, std::size_t terminalWidth, std::ostream& out,
              std::ostream& errors) {
  ReportRequest request;
  switch (parseArguments(arguments, request, errors)) {
    case Parse::Help: out << kUsage; return kReportDone;
    case Parse::Version: out << "manyfold-report " << MANYFOLD_VERSION << "\n"; return kReportDone;
    case Parse::Wrong: errors << kUsage; return kReportFailed;
    case Parse::Run: break;
  }
  std::error_code noPath;
  std::filesystem::path absolute = std::filesystem::absolute(request.folder, noPath).lexically_normal();
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  const std::string folderName = noPath ? request.folder.string() : absolute.string();

  ItemBank bank;
  loadItemBank(bank);
  ReadResult<ClassFolder> folder = readClassFolder(request.folder, bank);
  if (!folder.value) {
    errors << "manyfold-report: cannot read the folder " << folderName << ": " << folder.problem << "\n";
    return kReportFailed;
  }
  for (const SkippedFile& skipped : folder.value->skipped) {
    errors << "manyfold-report: " << utf8Text(skipped.fileName) << " is skipped: " << skipped.reason << "\n";
  }
  errors.flush();
  const ClassReport report = classReport(*folder.value, folderName);
  out << terminalReport(report, terminalWidth);
  if (!writeOutputs(request, report, out, errors)) return kReportFailed;
  return report.skipped.empty() ? kReportDone : kReportSkippedFiles;
}

std::size_t reportWidth(std::optional<int> terminalColumns, const char* columnsVariable) {
  if (terminalColumns && *terminalColumns > 0) return static_cast<std::size_t>(*terminalColumns);
  if (columnsVariable) {
    const std::string_view text = columnsVariable;
    int columns = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), columns);
    if (failure == std::errc() && end == text.data() + text.size() && columns > 0) {
      return static_cast<std::size_t>(columns);
    }
  }
  return kDefaultWidth;
}

}  // namespace manyfold
