// The school's names for the class sections: from a setting, a file of settings or the class folder's file,
// each refused with its reason when it cannot be used, and shown by the report beside the sections.
#include "report/section_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "harness/temporary_folder.h"
#include "report/class_report.h"
#include "report/report_command.h"
#include "support/played_lessons.h"

namespace manyfold {
namespace {

TEST(SectionNamesTest, EachSettingNamesASectionOrSaysWhyNot) {
  struct Case {
    std::string setting;
    std::string problem;  // empty: taken
  };
  const Case cases[] = {
      {"OPA=7B", ""},
      {" opc = 7D Maths ", ""},
      {"OPG=7B", "sign-in takes the sections OPA to OPF, not OPG"},
      {"7B", "a section is named as OPA=7B, not 7B"},
      {"OPB=", "the name of OPB is empty"},
      {"OPB=" + std::string(25, 'X'), "the name of OPB is longer than 24 characters"},
      {"OPB=7\x1b[2J", "the name of OPB holds a control character"},
  };
  SectionNames names;
  for (const Case& c : cases) {
    const Status named = nameSection(names, c.setting);
    EXPECT_EQ(named.ok() ? "" : named.message(), c.problem) << c.setting;
    EXPECT_EQ(named.code(), named ? ResultCode::Ok : ResultCode::Refused);
  }
  EXPECT_EQ(sectionNamesText(names), "OPA = 7B, OPC = 7D Maths");
  EXPECT_EQ(shownSection(names, "OPC"), "7D Maths");
  EXPECT_EQ(shownSection(names, "OPB"), "OPB");

  const Result<SectionNames> file =
      readSectionNamesText("# our classes\r\nOPA = 7B\n\nOPB = 7C\nOPX = 9\n", "names.conf");
  EXPECT_EQ(file.message(), "names.conf, line 5: sign-in takes the sections OPA to OPF, not OPX");
  EXPECT_EQ(readSectionNamesText("OPA = 7B\nOPB = 7C\n", "names.conf")->names[1], "7C");
}

// The class folder's own file names the sections for the report and the class server alike; the command
// line's names go over it, a section can be chosen by its name, and a file that cannot be read is named.
TEST(SectionNamesTest, TheReportShowsTheFoldersNamesAndTheCommandLinesOverThem) {
  using namespace std::chrono;
  testing::TemporaryFolder scratch{"manyfold-sections"};
  const LocalTime monday{local_days{2026y / March / 9} + 9h};
  for (const char* section : {"OPA", "OPB"}) {
    const auto [name, bytes] = testing::playedAt(testing::lessonOf("ANNA", section, 2, script::rightAnswers), monday);
    std::ofstream(scratch.path() / name, std::ios::binary) << bytes;
  }
  std::ofstream(scratch.path() / kSectionNamesFile) << "OPA = 7B\nOPB = 7C\n";
  auto run = [&](std::vector<std::string> arguments) {
    std::ostringstream out;
    std::ostringstream errors;
    arguments.push_back(scratch.path().string());
    const int status = runReport(arguments, 100, out, errors);
    return std::pair(status, out.str() + errors.str());
  };
  const auto [status, text] = run({"--section-name", "OPB=7C English"});
  EXPECT_EQ(status, kReportDone) << text;
  EXPECT_NE(text.find("\nClass sections: OPA = 7B, OPB = 7C English\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nANNA   7B          2026-03-09"), std::string::npos) << text;
  EXPECT_NE(text.find("\nANNA   7C English"), std::string::npos) << text;
  const auto [chosenStatus, chosen] = run({"--section", "7b"});
  EXPECT_EQ(chosen.find("\nANNA   7C"), std::string::npos) << chosen;
  EXPECT_NE(chosen.find("\n1 student, 1 file\n"), std::string::npos) << chosen;
  EXPECT_EQ(run({"--section-name", "OPZ=1"}).first, kReportFailed);

  std::ofstream(scratch.path() / kSectionNamesFile) << "OPA is 7B\n";
  const auto [skippedStatus, skipped] = run({});
  EXPECT_EQ(skippedStatus, kReportSkippedFiles);
  EXPECT_NE(skipped.find("section-names.conf is skipped: " + (scratch.path() / kSectionNamesFile).string() +
                         ", line 1: a section is named as OPA=7B, not OPA is 7B"),
            std::string::npos)
      << skipped;
}

}  // namespace
}  // namespace manyfold
