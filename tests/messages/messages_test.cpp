// The messages' language: Accept-Language read as HTTP has it, a sentence's places filled in any order,
// and a lesson under a German environment that shows and saves exactly what it does in English.
#include "messages/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "class/teacher_page.h"
#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"
#include "harness/made_up_class.h"
#include "harness/temporary_folder.h"
#include "report/report_command.h"
#include "support/child_process.h"

namespace manyfold {
namespace {

TEST(Messages, AcceptLanguageGivesTheMostWantedLanguageThereIsElseEnglish) {
  const std::string_view available[] = {"de", "fr"};
  struct Case {
    std::string_view header;
    std::string_view language;
  };
  const Case cases[] = {
      {"de-DE,de;q=0.9,en;q=0.8", "de"},
      {"en-GB,en;q=0.9,de;q=0.5", ""},
      {"fr;q=0.4, DE-at;q=0.7", "de"},
      {"it,es;q=0.9", ""},
      {"it, fr;q=0.2", "fr"},
      {"de;q=0, fr;q=x", ""},
      {"", ""},
      {"*", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(acceptedLanguage(c.header, available), c.language) << c.header;
}

TEST(Messages, EachPlaceOfASentenceTakesTheNextValue) {
  EXPECT_EQ(filled("der Ordner {} kann nicht: {}", {"/srv", "Zugriff verweigert"}),
            "der Ordner /srv kann nicht: Zugriff verweigert");
  EXPECT_EQ(filled("{} and {} and {}", {"one"}), "one and {} and {}");
  EXPECT_EQ(filled("none", {"x"}), "none");
}

// The German catalogue the build makes, read without the German locale; a file that is cut short or is no
// catalogue, and a language there is none of, leave every text English.
TEST(Messages, ACatalogueReadFromItsFileSaysItsLanguageWhateverTheProgramsIs) {
  const MessageCatalogue german = MessageCatalogue::ofLanguage("de");
  if (german.language() == "en") GTEST_SKIP() << "the build made no German catalogue (msgfmt is missing)";
  EXPECT_STREQ(german.translated("Needs help"), "Braucht Hilfe");
  EXPECT_STREQ(german.translated("not a text of the programs"), "not a text of the programs");
  EXPECT_EQ(std::ranges::count(cataloguedLanguages(), "de"), 1);

  testing::TemporaryFolder scratch{"manyfold-catalogue"};
  const std::filesystem::path build = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  std::ifstream in(build / "locale" / "de" / "LC_MESSAGES" / "manyfold.mo", std::ios::binary);
  const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(whole.size(), 100U);
  struct Case {
    std::string name;
    std::string bytes;
  };
  const Case cases[] = {{"cut short", whole.substr(0, whole.size() / 2)},
                        {"its header only", whole.substr(0, 20)},
                        {"not a catalogue", std::string(64, 'x')},
                        {"empty", ""}};
  for (const Case& c : cases) {
    const std::filesystem::path file = scratch.path() / "damaged.mo";
    std::ofstream(file, std::ios::binary) << c.bytes;
    const MessageCatalogue damaged = MessageCatalogue::fromFile(file, "de");
    EXPECT_STREQ(damaged.translated("Needs help"), "Needs help") << c.name;
  }
  EXPECT_EQ(MessageCatalogue::forAcceptLanguage("de-AT,de;q=0.9,en;q=0.5").language(), "de");
  EXPECT_EQ(MessageCatalogue::forAcceptLanguage("en-GB,de;q=0.5").language(), "en");
  EXPECT_EQ(MessageCatalogue::forAcceptLanguage("fr").language(), "en");
  for (const char* language : {"fr", "", "../de", "en"}) {
    EXPECT_STREQ(MessageCatalogue::ofLanguage(language).translated("Needs help"), "Needs help") << language;
  }
}

// The teacher's page in the language its browser asks for, whatever the server's; English without one.
TEST(Messages, TheTeachersPageIsInTheLanguageOfItsBrowser) {
  const MessageCatalogue german = MessageCatalogue::forAcceptLanguage("de-DE,de;q=0.9,en;q=0.8");
  if (german.language() == "en") GTEST_SKIP() << "the build made no German catalogue (msgfmt is missing)";
  const std::vector<std::string> addresses = {"http://192.168.1.20:8080/"};
  const std::string inGerman = teacherPage("/srv/class/7b", addresses, german);
  const std::string inEnglish = teacherPage("/srv/class/7b", addresses, MessageCatalogue::forAcceptLanguage("en-GB"));
  for (const char* words : {"<html lang=\"de\">", "Alle Übungen anhalten", "Die Lernenden öffnen <strong",
                            "<legend>Sprache</legend>", "wie jeder Rechner es eingestellt hat"}) {
    EXPECT_NE(inGerman.find(words), std::string::npos) << words;
  }
  for (const char* words : {"<html lang=\"en\">", "Stop every lesson", "Students open <strong"})
    EXPECT_NE(inEnglish.find(words), std::string::npos) << words;
  EXPECT_EQ(inGerman.find(">Stop every lesson<"), std::string::npos);
  // The page's script says its own words from the page's data block, in the same language.
  EXPECT_NE(inGerman.find("\"Working\":\"Arbeitet\""), std::string::npos);
  EXPECT_NE(inEnglish.find("<script type=\"application/json\" id=\"page-words\">{}</script>"), std::string::npos);
}

// Every screen the lesson showed, then the score file it saved: one text to compare.
std::string wholeLesson() {
  ScriptedLesson run;
  run.device.recordFrames();
  script::beginLesson(run.device);
  script::answerItemsRight(run.device, 1, 3);
  run.device.teacherKey();
  run.run();
  std::string seen;
  for (const auto& frame : run.device.presentedFrames()) {
    for (const std::string& row : frame) seen += row + "\n";
  }
  for (const std::string& name : run.folder.names("", 10)) seen += name + "\n" + run.folder.read(name, 1 << 20).bytes;
  return seen;
}

TEST(Messages, UnderAGermanEnvironmentTheLessonsScreensAndScoreFileAreTheEnglishOnes) {
  const std::string english = testing::inChildProcess([] {
                                ::unsetenv("LANGUAGE");
                                ::setenv("LANG", "C.UTF-8", 1);
                                useMessageLanguage();
                                return wholeLesson();
                              }).said;
  const std::string german = testing::inChildProcess([] {
                               ::unsetenv("LANGUAGE");
                               ::setenv("LANG", "de_DE.UTF-8", 1);
                               useMessageLanguage();
                               if (std::string_view(translated(kUsage.data())).starts_with("Usage")) {
                                 return std::string("no German");  // the locale or the catalogue is missing
                               }
                               return wholeLesson();
                             }).said;
  if (german == "no German") GTEST_SKIP() << "de_DE.UTF-8 is not a locale here (scripts/setup.sh test makes it)";
  ASSERT_NE(english.find("OVERALL SCORES FOR"), std::string::npos) << "the score file was saved";
  EXPECT_EQ(german, english);
}

std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The report of `folder` in the language of `lang`, its pages and tables written into `output`: what it
// printed, or "no German" when the German catalogue or locale is not there.
std::string reportUnder(const char* lang, const std::filesystem::path& folder, const std::filesystem::path& output) {
  return testing::inChildProcess([&] {
           ::unsetenv("LANGUAGE");
           ::setenv("LANG", lang, 1);
           useMessageLanguage();
           if (std::string_view(lang) != "C.UTF-8" && std::string_view(translated(kUsage.data())).starts_with("Usage"))
             return std::string("no German");
           std::filesystem::create_directories(output);
           std::ostringstream out;
           std::ostringstream errors;
           runReport({folder.string(), "--html", (output / "report.html").string(), "--csv", output.string()}, 100, out,
                     errors);
           return out.str() + errors.str();
         })
      .said;
}

// The lines of `text` after its first.
std::string afterTheFirstLine(const std::string& text) { return text.substr(text.find('\n') + 1); }

TEST(Messages, UnderAGermanEnvironmentTheReportsHeadingsAreGermanAndItsDataTheEnglishOnes) {
  testing::TemporaryFolder scratch{"manyfold-report-language"};
  const std::filesystem::path folder = scratch.path() / "class";
  std::filesystem::create_directories(folder);
  for (const auto& [name, bytes] : script::twoStudentsFiles()) std::ofstream(folder / name) << bytes;

  const std::string english = reportUnder("C.UTF-8", folder, scratch.path() / "en");
  const std::string german = reportUnder("de_DE.UTF-8", folder, scratch.path() / "de");
  if (german == "no German") GTEST_SKIP() << "de_DE.UTF-8 is not a locale here (scripts/setup.sh test makes it)";

  for (const char* heading : {"Tomorrow's lesson", "Needs help", "Students, by class and name", "Spell%"})
    EXPECT_NE(english.find(heading), std::string::npos) << heading;
  for (const char* heading : {"Für die nächste Stunde", "Braucht Hilfe", "Lernende, nach Klasse und Name", "Schr.%",
                              "Wörter, die schwersten zuerst"}) {
    EXPECT_NE(german.find(heading), std::string::npos) << heading << " in\n" << german;
  }
  EXPECT_EQ(german.find("Tomorrow's lesson"), std::string::npos);

  const std::string page = contentsOf(scratch.path() / "de" / "report.html");
  EXPECT_NE(page.find("<html lang=\"de\">"), std::string::npos);
  EXPECT_NE(page.find("<h2>Braucht Hilfe</h2>"), std::string::npos);
  EXPECT_NE(page.find("<th data-sort=\"text\">Anmeldename</th>"), std::string::npos);

  for (const char* table : {"gradebook.csv", "students.csv", "items.csv"}) {
    const std::string inEnglish = contentsOf(scratch.path() / "en" / table);
    const std::string inGerman = contentsOf(scratch.path() / "de" / table);
    ASSERT_NE(inEnglish.find("\r\n"), std::string::npos) << table;
    EXPECT_NE(inGerman.substr(0, inGerman.find('\r')), inEnglish.substr(0, inEnglish.find('\r'))) << table;
    EXPECT_EQ(afterTheFirstLine(inGerman), afterTheFirstLine(inEnglish)) << table;
  }
  EXPECT_NE(contentsOf(scratch.path() / "de" / "gradebook.csv").find("Anmeldename,Klasse,"), std::string::npos);
}

}  // namespace
}  // namespace manyfold
