// The messages' language: Accept-Language read as HTTP has it, a sentence's places filled in any order,
// and a lesson under a German environment that shows and saves exactly what it does in English.
#include "messages/messages.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"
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

}  // namespace
}  // namespace manyfold
