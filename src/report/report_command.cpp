// The steps of a report: the command line, the folder, the messages for skipped files, the terminal's
// tables (or one student's page), then the page and the CSV files. The score files are opened for reading
// only, and no output is written under a score file's name or through a link.
#include "report/report_command.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string_view>

#include "messages/messages.h"
#include "report/class_report.h"
#include "report/csv_tables.h"
#include "report/html_page.h"
#include "report/report_text.h"
#include "report/safe_output.h"
#include "report/terminal_report.h"

namespace manyfold {

namespace {

// Used by reportWidth when neither the terminal nor COLUMNS gives a positive number of columns, as
// when the output goes to a file.
constexpr int kDefaultWidth = 80;

// A constexpr text can't be translated when the program is built, so runReport passes it through
// translated() as it prints it. The option names here repeat those in parseArguments, and the exit
// statuses those in report_command.h; nothing ties them together, so a change in one place needs
// the same change here.
constexpr std::string_view kUsage = translatable(
    "Usage: manyfold-report [OPTION]... [FOLDER]\n"
    "The class report: reads every score file (a name ending in .KVX) in FOLDER, the current folder when none\n"
    "is given, and in its subfolder earlier/, and prints what tomorrow's lesson might go over, who needs help\n"
    "and who is behind, the class's accuracy by question, by section and by plural class, a table of the\n"
    "students, a table of the items, hardest first, and a summary. A student is a login name with a class\n"
    "section: the saves of one run of the lesson count once, and a student's earlier lessons show as a trend\n"
    "beside the latest.\n"
    "  --html FILE       also write the report as a web page with charts, and beside it FILE-students.html\n"
    "                    with a page for each student, for A4\n"
    "  --csv DIR         also write DIR/gradebook.csv, DIR/students.csv and DIR/items.csv, for a spreadsheet\n"
    "  --below N         a student needs help below N% right at the first try in a question type (default 60)\n"
    "  --sort ORDER      the students' order: class (the default), name, accuracy, score or reached\n"
    "  --section X       only the class section X (OPC, its last letter C, or its name)\n"
    "  --section-name S=NAME  the school's name of the section S, shown for it (OPA=7B; once for each)\n"
    "  --section-names FILE   the sections' names from FILE, a line such as OPA = 7B for each; the folder's\n"
    "                    section-names.conf, when it has one, names them the same way\n"
    "  --student LOGIN   only that student: their lessons, and every question they missed\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n"
    "The score files are only read, never changed; an output that is a symbolic link or has a score file's name\n"
    "is refused.\n"
    "Exit status: 0 every file was read; 1 the report was made, but some files were skipped (each is named on\n"
    "the error output with the reason); 2 no report: a wrong command line, a folder that cannot be read, or a\n"
    "page or table that could not be written.\n");

// What parseArguments gathers before anything is read or written. An output left without a value
// is not asked for. An option given twice keeps its last value, except the section names, which
// add up over several options.
struct ReportRequest {
  std::filesystem::path folder = ".";
  std::optional<std::filesystem::path> htmlFile;
  std::optional<std::filesystem::path> csvFolder;
  ReportOptions options;
};

// Wrong means that the reason is already on the error output, so the caller adds just the usage
// text.
enum class Parse { Run, Help, Version, Wrong };

// The option's value: the next argument, or the text after "=".
std::optional<std::string> optionValue(const std::vector<std::string>& arguments, std::size_t& index,
                                       std::string_view option) {
  // Needs isOption(argument, option) to be true. The reference stays on the option itself while
  // index may move on to its value.
  const std::string& argument = arguments[index];
  if (argument == option) {
    // An empty next argument counts as no value, the same as "--html=" does below. A next argument
    // that begins with "-" is still taken as the value.
    if (index + 1 >= arguments.size() || arguments[index + 1].empty()) return std::nullopt;
    // Moves the caller's index onto the value, so that the loop in parseArguments does not read it
    // again as a folder.
    return arguments[++index];
  }
  // Skips the option and its "=": for "--below=75" the option has 7 characters, so the value
  // starts at 8 and is "75".
  const std::string value = argument.substr(option.size() + 1);
  if (value.empty()) return std::nullopt;
  return value;
}

// The "=" is part of the prefix because some options begin with another's name:
// "--section-name=OPA=7B" starts with "--section" but not with "--section=", so it is not taken
// for --section.
bool isOption(const std::string& argument, std::string_view option) {
  return argument == option || argument.starts_with(std::string(option) + "=");
}

// Takes the text only when the whole of it is a number: "60" gives 60, while "60%" stops before
// its end, "" and "+5" have no number that from_chars accepts, and "101" is out of range. A number
// too large for int comes back as a failure too.
std::optional<int> percentNamed(const std::string& text) {
  int percent = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), percent);
  if (failure != std::errc() || end != text.data() + text.size() || percent < 0 || percent > 100) return std::nullopt;
  return percent;
}

// Takes the value of an option into the request; false, with the reason on `errors`, when it is wrong.
bool takeValue(std::string_view option, const std::string& value, ReportRequest& request, std::ostream& errors) {
  // The names tested here must match kValueOptions in parseArguments, since an option that no
  // branch names falls through to the last one.
  if (option == "--html") {
    request.htmlFile = value;
  } else if (option == "--csv") {
    request.csvFolder = value;
  } else if (option == "--below") {
    const std::optional<int> percent = percentNamed(value);
    if (!percent) {
      errors << "manyfold-report: --below needs a whole percentage from 0 to 100, not " << value << "\n";
      return false;
    }
    request.options.belowPercent = *percent;
  } else if (option == "--sort") {
    const std::optional<StudentOrder> order = studentOrderNamed(value);
    if (!order) {
      errors << "manyfold-report: --sort takes class, name, accuracy, score or reached, not " << value << "\n";
      return false;
    }
    request.options.order = *order;
  } else if (option == "--section") {
    request.options.section = value;
  } else if (option == "--section-name") {
    // Adds one name to those already gathered, so the option can be repeated for several sections.
    if (const Status named = nameSection(request.options.sectionNames, value); !named) {
      errors << "manyfold-report: --section-name: " << named.message() << "\n";
      return false;
    }
  } else if (option == "--section-names") {
    Result<SectionNames> names = readSectionNamesFile(value);
    if (!names) {
      errors << "manyfold-report: --section-names: " << names.message() << "\n";
      return false;
    }
    // Copies just the sections that the file names, so a file with OPA alone leaves an earlier
    // "--section-name OPB=7C" standing. For a section named by both, the later option on the
    // command line wins. The names are held in the order of kClassSections.
    for (std::size_t index = 0; index < kClassSections.size(); ++index) {
      if (!names->names[index].empty()) request.options.sectionNames.names[index] = names->names[index];
    }
  } else {
    // What remains is --student, because parseArguments passes on only the options of its table.
    request.options.student = value;
  }
  return true;
}

// Reads the arguments from left to right and stops at the first that settles the outcome: a help
// or version option wins over mistakes after it, but not over one before it. The request may be
// partly filled when the result is not Run.
Parse parseArguments(const std::vector<std::string>& arguments, ReportRequest& request, std::ostream& errors) {
  // The two tables run side by side: the word at a position says what the option at that position
  // needs, so a new option goes into both at the same place, and gets a branch in takeValue.
  constexpr std::string_view kValueOptions[] = {"--html",    "--csv",          "--below",         "--sort",
                                                "--section", "--section-name", "--section-names", "--student"};
  constexpr std::string_view kValueWords[] = {"the page's file name", "a folder", "a percentage", "an order",
                                              "a class section",      "OPA=NAME", "a file",       "a login name"};
  bool folderGiven = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    if (argument == "--help" || argument == "-h") return Parse::Help;
    if (argument == "--version") return Parse::Version;
    // Matches both forms, "--sort name" and "--sort=name"; optionValue then tells them apart.
    const auto* const option = std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                                            [&](std::string_view name) { return isOption(argument, name); });
    if (option != std::end(kValueOptions)) {
      const std::optional<std::string> value = optionValue(arguments, index, *option);
      if (!value) {
        // The option's distance from the start of its table picks the word, as in "--csv needs a
        // folder".
        errors << "manyfold-report: " << *option << " needs " << kValueWords[option - std::begin(kValueOptions)]
               << "\n";
        return Parse::Wrong;
      }
      if (!takeValue(*option, *value, request, errors)) return Parse::Wrong;
    } else if (argument.starts_with("-") || folderGiven) {
      errors << "manyfold-report: " << (folderGiven ? "more than one folder: " : "unknown option ") << argument << "\n";
      return Parse::Wrong;
    } else {
      request.folder = argument;
      folderGiven = true;
    }
  }
  return Parse::Run;
}

// "7b.html" gives "7b-students.html", beside it.
std::filesystem::path studentPagesFile(const std::filesystem::path& page) {
  // A name without an extension gets .html, so "7b" gives "7b-students.html". Only the last
  // extension is split off: "out/7b.v2.html" gives "out/7b.v2-students.html".
  const std::string extension = page.has_extension() ? page.extension().string() : ".html";
  return page.parent_path() / (page.stem().string() + "-students" + extension);
}

// A file's name as a relative address: every byte but letters, digits and "-._~" written as %XX, so that a
// name with a blank, "#" or "?" still names the file.
std::string addressOf(const std::string& name) {
  std::string address;
  for (const char character : name) {
    // Through unsigned char because a plain char may be negative for a byte from 0x80 up, which
    // isalnum does not accept and "%02X" would print with more than two digits.
    const auto code = static_cast<unsigned char>(character);
    if (std::isalnum(code) != 0 || std::string_view("-._~").find(character) != std::string_view::npos) {
      address += character;
    } else {
      // Room for "%", two hexadecimal digits and the closing zero: a blank becomes "%20" and "#"
      // becomes "%23".
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", code);
      address += escaped;
    }
  }
  return address;
}

// Writes the outputs asked for; false when one of them could not be written (the error output says why).
bool writeOutputs(const ReportRequest& request, const ClassReport& report, std::ostream& out, std::ostream& errors) {
  bool allWritten = true;
  // A failure is noted and the work goes on, so one output that cannot be written does not keep
  // the others from being tried, and each failure has its own message.
  auto write = [&](const std::filesystem::path& path, const std::function<void(std::ostream&)>& writer) {
    if (const Status written = writeOutputFile(path, writer); !written) {
      errors << "manyfold-report: cannot write " << path.string() << ": " << written.message() << "\n";
      allWritten = false;
    } else {
      out << "Written: " << path.string() << "\n";
    }
  };
  if (request.htmlFile) {
    const std::filesystem::path students = studentPagesFile(*request.htmlFile);
    // The empty first value keeps the sorting script inside the page. The address has the file
    // name without its folder, since both pages lie side by side and the links then hold when the
    // two are moved together. The "#" is added after the escaping, so it stays a separator:
    // "7b-students.html#" and then the student's page id.
    const HtmlOptions options{"", addressOf(students.filename().string()) + "#"};
    write(*request.htmlFile, [&](std::ostream& page) { writeHtmlPage(page, report, options); });
    write(students, [&](std::ostream& pages) { writeStudentPages(pages, report); });
  }
  if (request.csvFolder) {
    std::error_code failure;
    // Makes the last folder of the path, not missing parents. The result is not looked at here: a
    // folder that already exists is no error, and a table that cannot be written is told by write
    // below.
    std::filesystem::create_directory(*request.csvFolder, failure);
    for (const CsvTable& csv : kCsvTables) {
      write(*request.csvFolder / csv.fileName, [&](std::ostream& file) { csv.write(file, report); });
    }
  }
  return allWritten;
}

}  // namespace

int runReport(const std::vector<std::string>& arguments, std::size_t terminalWidth, std::ostream& out,
              std::ostream& errors) {
  ReportRequest request;
  // Help asked for goes to the normal output with status 0; the same text after a mistake goes to
  // the error output with status 2.
  switch (parseArguments(arguments, request, errors)) {
    case Parse::Help: out << translated(kUsage.data()); return kReportDone;
    case Parse::Version: out << "manyfold-report " << MANYFOLD_VERSION << "\n"; return kReportDone;
    case Parse::Wrong: errors << translated(kUsage.data()); return kReportFailed;
    case Parse::Run: break;
  }
  std::error_code noPath;
  // Gives the folder a full name to show, even for the default ".": in /home/scores it becomes
  // "/home/scores/." and then "/home/scores/".
  std::filesystem::path absolute = std::filesystem::absolute(request.folder, noPath).lexically_normal();
  // Drops the slash at the end, which leaves a path without a file name. The root "/" has no
  // relative part and is kept as it is. When no absolute path can be made, the folder is shown as
  // it was typed.
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  const std::string folderName = noPath ? request.folder.string() : absolute.string();

  ReadResult<ClassReport> read = readClassReport(request.folder, folderName, request.options, reportDateToday());
  if (!read.value) {
    errors << "manyfold-report: cannot read the folder " << utf8Text(folderName) << ": " << read.problem << "\n";
    return kReportFailed;
  }
  const ClassReport& report = *read.value;
  for (const SkippedFile& skipped : report.skipped) {
    errors << "manyfold-report: " << utf8Text(skipped.fileName) << " is skipped: " << skipped.reason << "\n";
  }
  // Sends the messages out before the tables begin, so that they don't land in the middle of them
  // when both streams go to one place.
  errors.flush();
  if (request.options.student.empty()) {
    writeTerminalReport(out, report, terminalWidth);
  } else {
    out << terminalStudentPages(report, terminalWidth);
  }
  // A failed output counts for more than skipped files: the status is 2 even though the tables are
  // already printed.
  if (!writeOutputs(request, report, out, errors)) return kReportFailed;
  return report.skipped.empty() ? kReportDone : kReportSkippedFiles;
}

std::size_t reportWidth(std::optional<int> terminalColumns, const char* columnsVariable) {
  // A terminal may report 0 columns when it does not know its size; that falls through to COLUMNS.
  if (terminalColumns && *terminalColumns > 0) return static_cast<std::size_t>(*terminalColumns);
  if (columnsVariable) {
    const std::string_view text = columnsVariable;
    int columns = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), columns);
    // The whole variable must be a positive number: "120" gives 120, while "120x", "" and "-5"
    // lead to the default.
    if (failure == std::errc() && end == text.data() + text.size() && columns > 0) {
      return static_cast<std::size_t>(columns);
    }
  }
  return kDefaultWidth;
}

}  // namespace manyfold
