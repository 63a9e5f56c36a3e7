// manyfold-report from its command line, over a folder of real score files with files beside them that are
// not score files: each of those is named with its reason, the others are still reported, the status tells,
// and no file of the folder is changed.
#include "report/report_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness/made_up_class.h"
#include "harness/temporary_folder.h"
#include "scorefile/read_score_file.h"

namespace manyfold {
namespace {

namespace fs = std::filesystem;

// The tests run the whole command inside the test process: the fixture fills a temporary folder
// with two score files, report() hands runReport a command line and two string streams, and each
// test then compares the status and the two texts. What happened on the disk is checked apart, by
// reading files back with contentsOf or by comparing snapshots taken before and after a run. Tests
// that need a broken score file write it into the same folder before they run the command, several
// of them cut or edited from ANNA's good bytes.
void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A file that cannot be opened gives an empty string, not an error, so a missing output shows up
// as a failed search for its text.
std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Each file of the folder: its bytes and when it was last changed.
std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(const fs::path& folder) {
  // Keyed by file name, so two snapshots compare equal whatever order the disk lists the files in.
  // Subfolders are neither entered nor listed.
  std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[entry.path().filename().string()] = {contentsOf(entry.path()), entry.last_write_time()};
    }
  }
  return files;
}

// The two texts are kept apart, so a test can tell a report line from a complaint.
struct ReportRun {
  int status;
  std::string out;
  std::string errors;
};

// The width is passed in and not asked of a terminal, so the layout the tests compare is the same
// wherever they run.
ReportRun report(const std::vector<std::string>& arguments, std::size_t width = 100) {
  std::ostringstream out;
  std::ostringstream errors;
  const int status = runReport(arguments, width, out, errors);
  return {status, out.str(), errors.str()};
}

// Two students' real score files (one renamed to lower case, as some disks do).
class ReportCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, bytes] : script::twoStudentsFiles()) {
      writeFile(folder / (name == "BBO.KVX" ? "bbo.kvx" : name), bytes);
    }
    // Needs a file of exactly this name among the two. Without it `good` would be empty, and the
    // cases cut from it would test nothing or throw.
    good = contentsOf(folder / "AANNA.KVX");
  }

  testing::TemporaryFolder scratch{"manyfold-report"};
  // Must stay declared after `scratch`: members are initialised in the order they are declared,
  // and this one takes its path from it.
  const fs::path folder = scratch.path();
  std::string good;
};

TEST_F(ReportCommandTest, AFolderOfScoreFilesIsReportedWithStatusZero) {
  const ReportRun run = report({folder.string()});
  EXPECT_EQ(run.status, kReportDone) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_NE(run.out.find("Class report for " + folder.string() + " (made "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n2 students, 2 files\n"), std::string::npos) << run.out;
  // Item 1 right at once (3 points), item 2 missed once at every question and then right (no points).
  // The mark first, then the score as the lesson counts it.
  EXPECT_NE(run.out.find("Login  Class  Date        Mark  Score  Items  Spell%  Sound%  Sent.%  Trend\n"
                         "ANNA   OPA    2026-03-09   50%      3      2     50%     50%     50%  50%\n"),
            std::string::npos)
      << run.out;
  // BO's row comes from the file renamed to bbo.kvx, so this also shows that a lower-case ending
  // is accepted.
  EXPECT_NE(run.out.find("BO     OPB    2026-03-09   50%      3      2     50%"), std::string::npos) << run.out;
  // Both stopped after item 2 of 80 and missed half their first tries: two tries of a type say too little,
  // and two students are no lesson to be behind in.
  auto part = [&](const std::string& heading) {
    // The heading must fill a line of its own, and its part runs up to the next blank line. With
    // no blank line after it, the length becomes huge and substr stops at the end of the output. A
    // heading that is not found gives an empty string, which fails the checks below.
    const std::size_t start = run.out.find("\n" + heading + "\n");
    return start == std::string::npos ? std::string() : run.out.substr(start, run.out.find("\n\n", start + 1) - start);
  };
  EXPECT_TRUE(part("Needs help").ends_with("\nNo student.")) << part("Needs help");
  EXPECT_TRUE(part("Behind").ends_with("\nNo student.")) << part("Behind");
  EXPECT_NE(run.out.find("Tomorrow's lesson\nEvery plural class 80% or more right at the first try.\n"
                         "The words missed most at the first try:\n- 2 GRASS: missed by 2 of 2; take aside ANNA, BO\n"),
            std::string::npos)
      << run.out;
  // Two students with two items each make the 4.
  EXPECT_NE(run.out.find("2 students, 2 files; 4 items finished in all; hardest: 2 GRASS\n"), std::string::npos)
      << run.out;
}

TEST_F(ReportCommandTest, FilesThatAreNotScoreFilesAreNamedWithTheReasonAndTheOthersStillReported) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string reason;
  };
  std::string lessLines = good;
  lessLines.resize(lessLines.size() - 10);
  // The picture's length, 16, is given because its bytes include zeros, at which a plain literal
  // would end; its byte 0x1a is the seventh, so offset 6. HUGE is over the limit by exactly the
  // length of the good file. EDITED swaps three characters for three, so only the answer changes
  // and no line moves.
  const Case cases[] = {
      {"EMPTY.KVX", "", "the file is empty"},
      {"PICTURE.KVX", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not a text file (byte 0x1a at offset 6)"},
      {"CUT.KVX", good.substr(0, 60), "the file ends inside its header line"},
      {"HUGE.KVX", good + std::string(kScoreFileByteLimit, 'W'), "the file is larger than 1 MB"},
      {"LETTER.kvx", "Dear parents,\r\nthe class trip is on Monday.\r\n", "the header line is too short"},
      {"SHORT.KVX", lessLines, "the file ends after line 96 of 101"},
      {"EDITED.KVX", std::string(good).replace(good.find(" 1 RIGHT//"), 3, " 9 "),
       "line 2: the spelling answer is not 1 to 4"},
  };
  for (const Case& c : cases) writeFile(folder / c.name, c.bytes);
  // Taken after the broken files are written and before the run, so that it covers good and broken
  // files alike.
  const auto before = snapshot(folder);

  // The page goes into the score folder itself, as page.htmlx, to show that writing there leaves
  // its neighbours alone.
  const ReportRun run = report({folder.string(), "--html", (scratch.path() / "page.html").string() + "x"}, 300);
  EXPECT_EQ(run.status, kReportSkippedFiles) << run.errors;
  for (const Case& c : cases) {
    EXPECT_NE(run.errors.find("manyfold-report: " + c.name + " is skipped: " + c.reason + "\n"), std::string::npos)
        << c.name << "\n"
        << run.errors;
  }
  EXPECT_NE(run.out.find("2 students, 2 files; 7 files skipped"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("ANNA"), std::string::npos);
  EXPECT_NE(run.out.find("BO "), std::string::npos);
  EXPECT_EQ(snapshot(folder).size(), before.size() + 2) << "only the page and the students' pages are new";
  auto after = snapshot(folder);
  // The two new pages are taken out, and what remains must match in bytes and in time of change,
  // so even a file rewritten with the same bytes at a later time would be noticed.
  after.erase("page.htmlx");
  after.erase("page-students.htmlx");
  EXPECT_EQ(after, before) << "the score files are only read";
}

TEST_F(ReportCommandTest, ThePageAndTheCsvTablesAreWrittenWhereAsked) {
  // The space and the # are there for the link checked below: in an address a bare # would start
  // the fragment, so the name has to appear as class%20%232.
  const fs::path page = scratch.path() / "class #2.html";
  const fs::path tables = scratch.path() / "tables";
  // Both ways of giving a value are used, --html=value and --csv value, with the folder last.
  const ReportRun run = report({"--html=" + page.string(), "--csv", tables.string(), folder.string()});
  EXPECT_EQ(run.status, kReportDone) << run.errors;
  EXPECT_NE(contentsOf(page).find("<h1>Class report</h1>"), std::string::npos);
  // The students' pages beside it, each student's name on the class page a link to their page there.
  const fs::path students = scratch.path() / "class #2-students.html";
  EXPECT_NE(contentsOf(students).find("<section class=\"student-page\" id=\"OPA-ANNA\">"), std::string::npos);
  EXPECT_NE(contentsOf(page).find("<a href=\"class%20%232-students.html#OPA-ANNA\">ANNA</a>"), std::string::npos);
  // The three bytes at the start are the UTF-8 byte order mark, by which spreadsheet programs
  // recognise the encoding.
  EXPECT_TRUE(contentsOf(tables / "gradebook.csv").starts_with("\xEF\xBB\xBFlogin name,"));
  EXPECT_TRUE(contentsOf(tables / "students.csv").starts_with("\xEF\xBB\xBFlogin name,"));
  EXPECT_TRUE(contentsOf(tables / "items.csv").starts_with("\xEF\xBB\xBFitem,singular,"));
  EXPECT_NE(run.out.find("Written: " + page.string() + "\n"), std::string::npos);
}

TEST_F(ReportCommandTest, WrongCommandLinesAndOutputsThatCannotBeWrittenGiveStatusTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string missing = (folder / "missing").string();
  // Naming the same folder twice still counts as more than one, and an empty value after = counts
  // as none. 61% fails for its sign, 101 for its range. In the last case the folder can be read
  // and only the page's own folder is missing.
  const Case cases[] = {
      {{"--colour"}, "manyfold-report: unknown option --colour\n"},
      {{folder.string(), folder.string()}, "manyfold-report: more than one folder: " + folder.string() + "\n"},
      {{"--html"}, "manyfold-report: --html needs the page's file name\n"},
      {{"--csv="}, "manyfold-report: --csv needs a folder\n"},
      {{"--below", "61%"}, "manyfold-report: --below needs a whole percentage from 0 to 100, not 61%\n"},
      {{"--below=101"}, "manyfold-report: --below needs a whole percentage from 0 to 100, not 101\n"},
      {{"--sort", "age"}, "manyfold-report: --sort takes class, name, accuracy, score or reached, not age\n"},
      {{"--student"}, "manyfold-report: --student needs a login name\n"},
      {{missing}, "manyfold-report: cannot read the folder " + missing + ": No such file or directory\n"},
      {{folder.string(), "--html", missing + "/page.html"},
       "manyfold-report: cannot write " + missing + "/page.html: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const ReportRun run = report(c.arguments);
    EXPECT_EQ(run.status, kReportFailed) << c.message;
    // Only the start is compared, so a case fixes the first complaint and not what may follow it.
    EXPECT_TRUE(run.errors.starts_with(c.message)) << run.errors;
  }
  EXPECT_EQ(contentsOf(folder / "AANNA.KVX"), good);
}

// A link planted where an output goes (a student's, in a shared class folder) is refused and what it points
// to stays as it was; so is a score file's name. The other outputs are still written.
TEST_F(ReportCommandTest, AnOutputThatIsALinkOrAScoreFileIsRefusedAndNothingElseChanges) {
  const fs::path tables = scratch.path() / "tables";
  fs::create_directory(tables);
  const fs::path planted = scratch.path() / "class.html";
  // Both links point at ANNA's score file: a writer that followed either one would overwrite her
  // lesson, which the comparison with `good` would show.
  fs::create_symlink(folder / "AANNA.KVX", planted);
  fs::create_symlink(folder / "AANNA.KVX", tables / "items.csv");
  const fs::path scoreFile = folder / "bbo.kvx";
  const std::string scoreBytes = contentsOf(scoreFile);
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // NEW.Kvx does not exist yet, so it can only be refused for its name, and its mixed case shows
  // that the ending is matched whatever its case.
  const Case cases[] = {
      {{"--html", planted.string()}, "cannot write " + planted.string() + ": refused: it is a symbolic link\n"},
      {{"--csv", tables.string()},
       "cannot write " + (tables / "items.csv").string() + ": refused: it is a symbolic link\n"},
      {{"--html", scoreFile.string()},
       "cannot write " + scoreFile.string() + ": refused: it has a score file's name\n"},
      {{"--html", (folder / "NEW.Kvx").string()},
       "cannot write " + (folder / "NEW.Kvx").string() + ": refused: it has a score file's name\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    // The folder goes last, after the option's value, which would otherwise be taken from it.
    arguments.push_back(folder.string());
    const ReportRun run = report(arguments);
    EXPECT_EQ(run.status, kReportFailed) << c.message;
    EXPECT_NE(run.errors.find("manyfold-report: " + c.message), std::string::npos) << run.errors;
  }
  EXPECT_EQ(contentsOf(folder / "AANNA.KVX"), good);
  EXPECT_EQ(contentsOf(scoreFile), scoreBytes);
  EXPECT_FALSE(fs::exists(folder / "NEW.Kvx"));
  // is_symlink looks at the link itself, so this fails if the link was replaced by a regular file,
  // even with its target untouched.
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_TRUE(fs::is_symlink(tables / "items.csv"));
  // Written by the --csv case, although items.csv in the same folder was refused.
  EXPECT_TRUE(contentsOf(tables / "gradebook.csv").starts_with("\xEF\xBB\xBFlogin name,"));
  for (const auto& entry : fs::directory_iterator(tables)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "no temporary file is left behind";
  }
}

TEST_F(ReportCommandTest, HelpTellsTheExitStatus) {
  for (const char* help : {"--help", "-h"}) {
    // No folder is given: help has to be answered without one.
    const ReportRun run = report({help});
    EXPECT_EQ(run.status, kReportDone);
    EXPECT_NE(run.out.find("Exit status: 0 every file was read; 1 "), std::string::npos);
  }
  EXPECT_EQ(report({"--version"}).out.rfind("manyfold-report ", 0), 0u);
}

TEST_F(ReportCommandTest, NoLineIsWiderThanTheTerminal) {
  for (std::size_t width : {80u, 100u, 132u}) {
    std::istringstream lines(report({folder.string()}, width).out);
    for (std::string line; std::getline(lines, line);) {
      // size() counts bytes, which equals columns only while the report's text here is plain
      // ASCII.
      EXPECT_LE(line.size(), width) << line;
    }
  }
}

// The first argument is the terminal's own width and the second the text of COLUMNS. A width of 0
// counts as unknown, just like no value, and a null pointer stands for COLUMNS not being set.
TEST(ReportWidthTest, TheTerminalsColumnsThenColumnsThenEighty) {
  EXPECT_EQ(reportWidth(120, "100"), 120u);
  EXPECT_EQ(reportWidth(0, "100"), 100u);
  EXPECT_EQ(reportWidth(std::nullopt, "100"), 100u);
  EXPECT_EQ(reportWidth(std::nullopt, nullptr), 80u);
  // The text must be a positive whole number from end to end: "90x" gives 80, not 90.
  for (const char* wrong : {"", "wide", "-5", "0", "90x"}) EXPECT_EQ(reportWidth(std::nullopt, wrong), 80u) << wrong;
}

}  // namespace
}  // namespace manyfold
