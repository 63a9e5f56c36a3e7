// The command line: which front end, help and the version, and the lines the program refuses.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace manyfold {
namespace {

using Action = CommandLine::Action;

// Runs tables of argument lists through parseCommandLine and compares fields of the CommandLine it
// returns; the last test searches the usage text instead. Each table row holds the arguments and
// the values expected from them, and the loop joins the arguments into `line`, which a failed
// check prints to show its row. A row that expects a refusal also expects the other values it
// checks to be empty, false or Automatic, even where an earlier argument was good.
TEST(CommandLine, EachLineGivesItsActionAndFrontEnd) {
  struct Case {
    std::vector<std::string_view> arguments;
    Action action;
    FrontEndChoice frontEnd;
    std::string_view problem;
  };
  // Help wins over a front end given before it: --window --help expects Automatic. Giving
  // --terminal twice is no conflict, while --window with --terminal is refused in either order
  // with the same message.
  const Case cases[] = {
      {{}, Action::RunLesson, FrontEndChoice::Automatic, ""},
      {{"--window"}, Action::RunLesson, FrontEndChoice::Window, ""},
      {{"--terminal"}, Action::RunLesson, FrontEndChoice::Terminal, ""},
      {{"--terminal", "--terminal"}, Action::RunLesson, FrontEndChoice::Terminal, ""},
      {{"--help"}, Action::ShowHelp, FrontEndChoice::Automatic, ""},
      {{"-h"}, Action::ShowHelp, FrontEndChoice::Automatic, ""},
      {{"--window", "--help"}, Action::ShowHelp, FrontEndChoice::Automatic, ""},
      {{"--version"}, Action::ShowVersion, FrontEndChoice::Automatic, ""},
      {{"--colour"}, Action::Refuse, FrontEndChoice::Automatic, "unknown option --colour"},
      {{"-w"}, Action::Refuse, FrontEndChoice::Automatic, "unknown option -w"},
      {{"window"}, Action::Refuse, FrontEndChoice::Automatic, "unknown option window"},
      {{"--window", "--terminal"},
       Action::Refuse,
       FrontEndChoice::Automatic,
       "--window and --terminal cannot both be given"},
      {{"--terminal", "--window"},
       Action::Refuse,
       FrontEndChoice::Automatic,
       "--window and --terminal cannot both be given"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (std::string_view argument : c.arguments) line += std::string(argument) + " ";
    const CommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, c.action) << line;
    EXPECT_EQ(parsed.frontEnd, c.frontEnd) << line;
    EXPECT_EQ(parsed.problem, c.problem) << line;
    // No row here names a folder, so the field must stay empty for a lesson, help, the version and
    // a refusal alike.
    EXPECT_EQ(parsed.classFolder, "") << line;
  }
}

TEST(CommandLine, TheClassServerIsTheArgumentAfterClassOrTheTextAfterItsEqualsSign) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view classServerUrl;
    std::string_view classFolder;
    std::string_view problem;  // none: the lesson runs
  };
  const std::string_view noServer = "--class needs the class server's address (http://...)";
  // The same address given twice, once in each form, is accepted; two different ones are refused
  // and neither is kept. --classroom begins with --class but is expected to be unknown, so
  // matching the beginning alone is not enough.
  const Case cases[] = {
      {{"--class", "http://10.0.0.5:8080/"}, "http://10.0.0.5:8080/", "", ""},
      {{"--class=http://teacher.local"}, "http://teacher.local", "", ""},
      {{"--folder", "7b", "--class", "http://t/"}, "http://t/", "7b", ""},
      {{"--class", "http://t/", "--class=http://t/"}, "http://t/", "", ""},
      {{"--class"}, "", "", noServer},
      {{"--class="}, "", "", noServer},
      {{"--class", "http://a/", "--class", "http://b/"}, "", "", "--class can name one class server only"},
      {{"--classroom"}, "", "", "unknown option --classroom"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (std::string_view argument : c.arguments) line += std::string(argument) + " ";
    const CommandLine parsed = parseCommandLine(c.arguments);
    // The expected action follows from `problem`: an empty text means RunLesson, any other means
    // Refuse. A row for help or the version would not fit this table.
    EXPECT_EQ(parsed.action, c.problem.empty() ? Action::RunLesson : Action::Refuse) << line;
    EXPECT_EQ(parsed.classServerUrl, c.classServerUrl) << line;
    EXPECT_EQ(parsed.classFolder, c.classFolder) << line;
    EXPECT_EQ(parsed.problem, c.problem) << line;
  }
}

TEST(CommandLine, TheClassFolderIsTheArgumentAfterFolderOrTheTextAfterItsEqualsSign) {
  struct Case {
    std::vector<std::string_view> arguments;
    FrontEndChoice frontEnd;
    std::string_view classFolder;
    std::string_view problem;  // none: the lesson runs
  };
  const std::string_view noFolder = "--folder needs the folder to save the score file in";
  // The argument after --folder is taken as it stands: --folder -h gives a folder named -h, not
  // the help. A missing argument, an empty one and nothing after the equals sign lead to the same
  // message. Naming 7b twice passes, but 7a and then 7b is refused and leaves the folder empty.
  const Case cases[] = {
      {{"--folder", "/srv/class/7b"}, FrontEndChoice::Automatic, "/srv/class/7b", ""},
      {{"--folder=USB STICK/7b"}, FrontEndChoice::Automatic, "USB STICK/7b", ""},
      {{"--window", "--folder", "7b"}, FrontEndChoice::Window, "7b", ""},
      {{"--folder", "7b", "--terminal"}, FrontEndChoice::Terminal, "7b", ""},
      {{"--folder", "7b", "--folder=7b"}, FrontEndChoice::Automatic, "7b", ""},
      {{"--folder", "-h"}, FrontEndChoice::Automatic, "-h", ""},
      {{"--folder"}, FrontEndChoice::Automatic, "", noFolder},
      {{"--folder="}, FrontEndChoice::Automatic, "", noFolder},
      {{"--folder", ""}, FrontEndChoice::Automatic, "", noFolder},
      {{"--folder", "7a", "--folder", "7b"}, FrontEndChoice::Automatic, "", "--folder can name one folder only"},
      {{"--folder7b"}, FrontEndChoice::Automatic, "", "unknown option --folder7b"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (std::string_view argument : c.arguments) line += std::string(argument) + " ";
    const CommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, c.problem.empty() ? Action::RunLesson : Action::Refuse) << line;
    // A folder must not disturb the front end, whichever of the two comes first.
    EXPECT_EQ(parsed.frontEnd, c.frontEnd) << line;
    EXPECT_EQ(parsed.classFolder, c.classFolder) << line;
    EXPECT_EQ(parsed.problem, c.problem) << line;
  }
}

TEST(CommandLine, TheSpeechModeIsOneOfItsThreeWords) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view speech;
    std::string_view problem;  // none: the lesson runs
  };
  // An empty line gives an empty text, not off, so the two can be told apart. Case matters: After
  // is refused, and the message repeats the word as typed. Giving after twice passes; after
  // followed by off is a conflict, though each is valid alone.
  const Case cases[] = {
      {{}, "", ""},
      {{"--speech", "off"}, "off", ""},
      {{"--speech=after"}, "after", ""},
      {{"--terminal", "--speech", "before-and-after"}, "before-and-after", ""},
      {{"--speech", "after", "--speech=after"}, "after", ""},
      {{"--speech"}, "", "--speech needs off, after or before-and-after"},
      {{"--speech", "after", "--speech", "off"}, "", "--speech can name one mode only"},
      {{"--speech", "loud"}, "", "--speech must be off, after or before-and-after, not loud"},
      {{"--speech", "After"}, "", "--speech must be off, after or before-and-after, not After"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (std::string_view argument : c.arguments) line += std::string(argument) + " ";
    const CommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, c.problem.empty() ? Action::RunLesson : Action::Refuse) << line;
    EXPECT_EQ(parsed.speech, c.speech) << line;
    EXPECT_EQ(parsed.problem, c.problem) << line;
  }
}

TEST(CommandLine, TheAccommodationsOptions) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view marker;
    bool extraSlow;
    bool reducedMotion;
    std::string_view problem;  // none: the lesson runs
  };
  // --extra-slow takes no value, so --extra-slow=on is refused as unknown, with the whole argument
  // in the message, and `extraSlow` stays false. A missing marker word, a wrong one and two that
  // differ each have their own message.
  const Case cases[] = {
      {{}, "", false, false, ""},
      {{"--marker", "by-hand"}, "by-hand", false, false, ""},
      {{"--marker=walking", "--terminal"}, "walking", false, false, ""},
      {{"--extra-slow"}, "", true, false, ""},
      {{"--reduced-motion", "--marker", "by-hand", "--extra-slow"}, "by-hand", true, true, ""},
      {{"--marker"}, "", false, false, "--marker needs walking or by-hand"},
      {{"--marker", "hand"}, "", false, false, "--marker must be walking or by-hand, not hand"},
      {{"--marker", "by-hand", "--marker", "walking"},
       "",
       false,
       false,
       "--marker can name one way of moving the marker only"},
      {{"--extra-slow=on"}, "", false, false, "unknown option --extra-slow=on"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (std::string_view argument : c.arguments) line += std::string(argument) + " ";
    const CommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, c.problem.empty() ? Action::RunLesson : Action::Refuse) << line;
    EXPECT_EQ(parsed.marker, c.marker) << line;
    EXPECT_EQ(parsed.extraSlow, c.extraSlow) << line;
    // Compared in each row, so that --extra-slow alone cannot turn this on as well.
    EXPECT_EQ(parsed.reducedMotion, c.reducedMotion) << line;
    EXPECT_EQ(parsed.problem, c.problem) << line;
  }
}

TEST(CommandLine, TheUsageNamesEveryOptionTheTeacherKeyAndTheWayOut) {
  // The phrases are matched letter by letter, placeholders such as DIR and MODE included, so
  // rewording the usage text may mean changing this list as well.
  for (std::string_view option : {"--window", "--terminal", "--folder DIR", "--class URL", "--speech MODE",
                                  "--marker MODE", "--extra-slow", "--reduced-motion", "--help", "-h", "--version",
                                  "F10", "Ctrl+T", "then 1 and ENTER leave", "the terminal stays silent"}) {
    // find() gives npos when the phrase is nowhere in the text; printing the phrase shows which
    // one is missing.
    EXPECT_NE(kUsage.find(option), std::string_view::npos) << option;
  }
}

}  // namespace
}  // namespace manyfold
