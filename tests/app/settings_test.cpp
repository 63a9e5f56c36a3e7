// The settings: the lines a settings file may hold and the ones it may not, and the real program run with a
// machine-wide file, an account's file and a command line, each level over the one before, saying where
// every value came from.
#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness/temporary_folder.h"
#include "support/child_process.h"

namespace manyfold {
namespace {

namespace fs = std::filesystem;

// Checks the settings at two depths: the functions that parse, lock, locate and print them are
// called directly, and the real program is run through a shell for its exit status and output. A
// reader gets text or files, a level and a Settings object to change, and returns a problem or
// nothing, so the order of the calls is the order of precedence: built-in, machine, account,
// command line. Tables that read text start each case from a fresh builtInSettings(), so no value
// carries over. The program tests share a fixture that rewrites both settings files before each
// run.
TEST(SettingsText, EachLineThatCannotBeReadIsNamedWithItsLineAndWhy) {
  struct Case {
    std::string text;
    std::string problem;  // empty: read
  };
  const Case cases[] = {
      {"# a comment\n\nfolder = /srv/class/7b\n", ""},
      {"folder=/srv/class/7b\nclass = http://10.0.0.5:8080/\nprogram-menu = /opt/menu/start\nfront-end = window", ""},
      {"front-end = automatic\r\n", ""},
      {"folder\n", "line 1: this is not a \"key = value\" line"},
      {"# fine\nfolder /srv\n", "line 2: this is not a \"key = value\" line"},
      {"folder: /srv\n", ""},  // inih's other way of writing it
      {"# the lab\n  [lab]\nfolder = /srv\n",
       "line 2: the only [section] is [class-server], which manyfold-class reads"},
      // The class server's group is manyfold-class's to read: the lesson passes it by, to the end of the file.
      {"folder = /srv\n[class-server]\nfolder = /srv/room\nport = 8080\n", ""},
      {"locked = folder, class\nlocked = front-end\n", ""},
      {"locked = folder, colour\n",
       "line 1: locked: unknown setting colour (the settings are folder, class, program-menu, front-end, language, "
       "speech, marker, extra-slow and motion)"},
      {"colour = red\n",
       "line 1: unknown setting colour (the settings are folder, class, program-menu, front-end, language, speech, "
       "marker, extra-slow and motion)"},
      {"speech = after\n", ""},
      {"speech = before-and-after\nspeech =\n", "line 2: speech is set a second time (first on line 1)"},
      {"speech = on\n", "line 1: speech must be off, after or before-and-after, not on"},
      {"marker = by-hand\nextra-slow = on\nmotion = reduced\n", ""},
      {"marker = walking\nextra-slow = off\nmotion = full\n", ""},
      {"marker = hand\n", "line 1: marker must be walking or by-hand, not hand"},
      {"extra-slow = yes\n", "line 1: extra-slow must be off or on, not yes"},
      {"motion = Reduced\n", "line 1: motion must be full or reduced, not Reduced"},
      {"locked = marker, motion\n", ""},
      {"folder = /a\nfolder = /b\n", "line 2: folder is set a second time (first on line 1)"},
      {"folder = ~/scores\n", "line 1: folder: ~ is not expanded here; write the full path"},
      {"class = 10.0.0.5\n", "line 1: class: the class server's address must begin with http://: 10.0.0.5"},
      {"class = http://10.0.0.5:http/\n",
       "line 1: class: \"http\" is not a port from 1 to 65535: http://10.0.0.5:http/"},
      {"program-menu = bin/menu\n",
       "line 1: program-menu must be a program's name, found on the PATH, or a full path starting with /"},
      {"front-end = full screen\n", "line 1: front-end must be window, terminal or automatic, not full screen"},
      {"language = de_AT\n", ""},
      {"language = ../de\n", "line 1: language must be a language's code such as de or de_AT, not ../de"},
      {"folder = /a\tb\n", "line 1: folder holds a control character"},
      {"\n\nfolder = /" + std::string(300, 'a') + "\n", "line 3: the line is longer than 198 characters"},
  };
  for (const Case& c : cases) {
    Settings settings = builtInSettings();
    // The level matters here: locked and [class-server] are accepted at SystemFile and refused at
    // UserFile. The name is given only to be quoted at the front of a problem; no such file is
    // opened.
    const auto problem = readSettingsText(c.text, "manyfold.conf", SettingLevel::SystemFile, settings);
    // The whole message is compared, so a text expected to be read fails on any problem, and a
    // refused one must give the exact file name, line and reason.
    EXPECT_EQ(problem.value_or(""), c.problem.empty() ? "" : "manyfold.conf, " + c.problem) << c.text;
    if (problem) {
      // The case with folder = /a and then folder = /b gives this its point: the first line is
      // good by itself, yet folder must still be at its built-in level once the second is refused.
      EXPECT_EQ(settings.folder.level, SettingLevel::BuiltIn) << "nothing is taken from a refused file";
    }
  }
}

// An account's empty value undoes the machine's: the built-in value comes back, at the account's level.
TEST(SettingsText, AnEmptyValueInTheAccountsFilePutsTheBuiltInValueBack) {
  struct Case {
    std::string key;
    std::string machines;
    // A pointer to member says which Setting the key should land in, so one loop body can check
    // four different members.
    Setting Settings::*setting;
  };
  const Settings builtIn = builtInSettings();
  const Case cases[] = {{"folder", "/srv/class/7b", &Settings::folder},
                        {"class", "http://10.0.0.5:8080/", &Settings::classServer},
                        {"program-menu", "/opt/menu/start", &Settings::programMenu},
                        {"front-end", "window", &Settings::frontEnd}};
  for (const Case& c : cases) {
    Settings settings = builtInSettings();
    // A machine value that was refused would leave nothing to undo, so the case stops here instead
    // of going on.
    ASSERT_EQ(
        readSettingsText(c.key + " = " + c.machines + "\n", "/etc/manyfold.conf", SettingLevel::SystemFile, settings),
        std::nullopt);
    // Makes sure the machine's value really was in place; without this, the comparison with the
    // built-in value below could pass although nothing had been put back.
    ASSERT_EQ((settings.*c.setting).value, c.machines);
    // Reads into the same Settings object as the machine's text, since the account's empty value
    // has to work on what the earlier level left there.
    ASSERT_EQ(readSettingsText(c.key + " =\n", "manyfold.conf", SettingLevel::UserFile, settings), std::nullopt);
    EXPECT_EQ((settings.*c.setting).value, (builtIn.*c.setting).value) << c.key;
    // The value now equals the built-in one, so only the level shows that the account's file
    // decided it. This is what lets --settings name the account's line as the source of an empty
    // folder.
    EXPECT_EQ((settings.*c.setting).level, SettingLevel::UserFile) << c.key;
  }
  // The built-in folder is empty, so clearing the value would look the same as restoring it. The
  // program-menu case tells the two apart, but only while its built-in value is not empty.
  EXPECT_FALSE(builtIn.programMenu.value.empty());
}

// Compares the whole Accommodations value, so a setting the text leaves out must come out at its
// default as well as the named ones being right.
TEST(Settings, TheAccommodationsAreTheSettingsWords) {
  struct Case {
    std::string text;
    Accommodations accommodations;
  };
  // The empty text must give a default-made Accommodations. In the fourth case marker = walking is
  // written out, yet only motion differs from the default, which ties the word walking to the
  // default marker.
  const Case cases[] = {
      {"", {}},
      {"marker = by-hand\n", {.marker = MarkerMode::ByHand}},
      {"extra-slow = on\n", {.slowest = SlowestSpeed::ExtraSlow}},
      {"motion = reduced\nmarker = walking\n", {.motion = Motion::Reduced}},
      {"marker = by-hand\nextra-slow = on\nmotion = reduced\n",
       {MarkerMode::ByHand, SlowestSpeed::ExtraSlow, Motion::Reduced}},
  };
  for (const Case& c : cases) {
    Settings settings = builtInSettings();
    ASSERT_EQ(readSettingsText(c.text, "manyfold.conf", SettingLevel::SystemFile, settings), std::nullopt) << c.text;
    EXPECT_EQ(accommodationsOf(settings), c.accommodations) << c.text;
  }
}

// The machine's file locks keys; every later level, and a system file named in the machine's place, then
// leaves them as the machine's file has them, and --settings says where the lock is.
TEST(SettingsLocks, ALockedKeyHoldsAgainstTheAccountsFileTheCommandLineAndAnotherSystemFile) {
  // The folder and the paths in it are made before the table because the expected lines quote the
  // full path of the file that holds the lock.
  testing::TemporaryFolder scratch("manyfold-locks");
  const std::string machine = (scratch.path() / "etc.conf").string();
  const std::string named = (scratch.path() / "named.conf").string();  // as MANYFOLD_SYSTEM_SETTINGS names it
  const std::string user = (scratch.path() / "user.conf").string();
  struct Case {
    std::string name;
    std::string machineText;
    std::string namedText;  // empty: the variable is not set
    std::string userText;
    // The views point at string literals in the table, which live as long as the program, so
    // nothing else has to keep the text alive.
    std::vector<std::string_view> arguments;
    std::string folderLine;  // the folder's line of --settings
    std::size_t notTaken;    // how many of the command line's values were not taken
  };
  const Case cases[] = {
      {"the account's file",
       "folder = /srv/class/7b\nlocked = folder\n",
       "",
       "folder = /home/al/mine\n",
       {},
       "folder = /srv/class/7b                  # locked by " + machine + ", line 2\n",
       0},
      {"the lock before the value",
       "locked = class, folder\nfolder = /srv/class/7b\n",
       "",
       "folder = /tmp\n",
       {},
       "folder = /srv/class/7b                  # locked by " + machine + ", line 1\n",
       0},
      {"the command line",
       "folder = /srv/class/7b\nlocked = folder\n",
       "",
       "",
       {"--folder", "/tmp", "--terminal"},
       "folder = /srv/class/7b                  # locked by " + machine + ", line 2\n",
       1},
      {"another system file",
       "folder = /srv/class/7b\nlocked = folder\n",
       "folder = /dev/shm\nlocked =\n",
       "",
       {},
       "folder = /srv/class/7b                  # locked by " + machine + ", line 2\n",
       0},
      {"locked at the built-in value",
       "locked = folder\n",
       "folder = /dev/shm\n",
       "folder = /tmp\n",
       {"--folder=/mnt"},
       "folder =                                # locked by " + machine + ", line 1\n",
       1},
      {"not locked: every level goes over the one before",
       "folder = /srv/class/7b\nlocked = class\n",
       "folder = /dev/shm\n",
       "folder = /tmp\n",
       {"--folder=/mnt"},
       "folder = /mnt                           # from the command line\n",
       0},
      {"a lock of the named file holds too",
       "",
       "locked = folder\nfolder = /dev/shm\n",
       "folder = /tmp\n",
       {"--folder=/mnt"},
       "folder = /dev/shm                       # locked by " + named + ", line 1\n",
       1},
  };
  for (const Case& c : cases) {
    // Each stream is a temporary that closes at the end of its statement, so the text is in the
    // file before it is read. Opening it also empties what the last case wrote; an empty text
    // leaves an existing, empty file.
    std::ofstream(machine) << c.machineText;
    std::ofstream(named) << c.namedText;
    std::ofstream(user) << c.userText;
    // The members are the system file in use, the account's file and the machine's own file. With
    // no named file the first and third are the same path; with one, the third still leads to the
    // machine's locks.
    const SettingsFiles files{c.namedText.empty() ? machine : named, user, machine};
    Settings settings = builtInSettings();
    ASSERT_EQ(readSettingsFiles(files, settings).value_or(""), "") << c.name;
    const CommandLine line = parseCommandLine(c.arguments);
    // Comes after the files, because the locks they set decide which command line values are
    // taken. Those held back are returned; with folder locked, --folder /tmp --terminal gives one.
    const std::vector<std::string> notTaken = applyCommandLine(line, settings);
    std::ostringstream shown;
    writeSettings(settings, shown);
    // The folder's line is expected first, so the output is cut just after its first newline. If
    // there were no newline, npos + 1 would wrap to 0 and the empty text would fail the
    // comparison.
    EXPECT_EQ(shown.str().substr(0, shown.str().find('\n') + 1), c.folderLine) << c.name;
    EXPECT_EQ(notTaken.size(), c.notTaken) << c.name;
    // Only the case with --folder, /tmp and --terminal has more than one argument, since the
    // others write --folder=/mnt as a single word. It shows that a refused folder does not hold
    // back the front end given beside it.
    if (c.arguments.size() > 1) {
      EXPECT_EQ(frontEndOf(settings), FrontEndChoice::Terminal) << c.name << ": not locked";
    }
  }
}

// Lines of both kinds are read without a problem at the SystemFile level in the first test, so it
// is the UserFile level that makes them wrong here.
TEST(SettingsLocks, OnlyTheMachinesFileLocks) {
  Settings settings = builtInSettings();
  EXPECT_EQ(readSettingsText("locked = folder\n", "al.conf", SettingLevel::UserFile, settings).value_or(""),
            "al.conf, line 1: locked can be set only in the machine's settings file, /etc/manyfold.conf");
  EXPECT_EQ(readSettingsText("[class-server]\nport = 80\n", "al.conf", SettingLevel::UserFile, settings).value_or(""),
            "al.conf, line 1: the settings have no [sections]");
}

// The variables come from a map through a lookup function, so the result does not depend on the
// environment the tests run in.
TEST(SettingsFiles, TheAccountsFileFollowsXdgConfigHomeElseHome) {
  using Environment = std::map<std::string, std::string>;
  struct Case {
    Environment environment;
    SettingsFiles files;
  };
  // With neither HOME nor XDG_CONFIG_HOME there is no account's file, and its path is empty. The
  // last case shows that the system variable replaces the machine's path and has no effect on the
  // account's.
  const Case cases[] = {
      {{{"HOME", "/home/al"}}, {"/etc/manyfold.conf", "/home/al/.config/manyfold/manyfold.conf"}},
      {{{"HOME", "/home/al"}, {"XDG_CONFIG_HOME", "/cfg"}}, {"/etc/manyfold.conf", "/cfg/manyfold/manyfold.conf"}},
      // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask.
      {{{"HOME", "/home/al"}, {"XDG_CONFIG_HOME", "cfg"}},
       {"/etc/manyfold.conf", "/home/al/.config/manyfold/manyfold.conf"}},
      {{}, {"/etc/manyfold.conf", ""}},
      {{{kSystemSettingsVariable, "/tmp/lab.conf"}}, {"/tmp/lab.conf", ""}},
  };
  for (const Case& c : cases) {
    // Answers as getenv does, with a null pointer for a variable that is not set. The pointer it
    // returns otherwise belongs to a string in the case's map, which outlives the call.
    const SettingsFiles files = settingsFiles([&](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(files.system, c.files.system);
    EXPECT_EQ(files.user, c.files.user);
  }
}

// The real program, with only the environment the test gives it.
class SettingsProgramTest : public ::testing::Test {
 protected:
  // A status of -1 means the command did not end by a normal exit, so it cannot be mistaken for an
  // exit code, which runs from 0 to 255.
  struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
  };

  // Writes both files, runs the program to its end and collects what it left. env -i clears the
  // environment, and HOME names no real folder, so the account's file is found through
  // XDG_CONFIG_HOME alone. Paths are quoted for the shell, but arguments is not, so that the shell
  // splits it into words. Input comes from /dev/null, so the program cannot wait for a key.
  Outcome run(const std::string& systemText, const std::string& userText, const std::string& arguments) {
    write(systemFile, systemText);
    write(userFile, userText);
    const fs::path out = scratch.path() / "out.txt", err = scratch.path() / "err.txt";
    const std::string command = "cd '" + scratch.path().string() + "' && env -i PATH=/usr/bin:/bin HOME=/nonexistent" +
                                " XDG_CONFIG_HOME='" + (scratch.path() / "xdg").string() + "' " +
                                kSystemSettingsVariable + "='" + systemFile.string() + "' '" + MANYFOLD_PROGRAM + "' " +
                                arguments + " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code; the code can be taken out only after
    // WIFEXITED says there is one.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contentsOf(out), contentsOf(err)};
  }

  // An empty text means no file at all, unlike in the lock test, where it leaves an empty one. The
  // old file is removed first so that a case without text does not read the one before it.
  static void write(const fs::path& file, const std::string& text) {
    if (fs::is_directory(file)) return;  // kept there to stand for a file that cannot be read
    fs::remove(file);
    if (!text.empty()) std::ofstream(file) << text;
  }

  // A file that cannot be opened gives an empty string, because the iterator is at its end from
  // the start.
  static std::string contentsOf(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Must stay the first member: members are made in the order they are declared, and both paths
  // below are built from this folder.
  testing::TemporaryFolder scratch{"manyfold-settings"};
  const fs::path systemFile = scratch.path() / "manyfold.conf";
  // An output stream does not create folders, so the account's folder is made here, before write()
  // needs it. Its place under xdg matches the XDG_CONFIG_HOME that run() sets.
  const fs::path userFile = [this] {
    fs::create_directories(scratch.path() / "xdg" / "manyfold");
    return scratch.path() / "xdg" / "manyfold" / "manyfold.conf";
  }();
};

// Builds a line as --settings prints it, with the source starting at column 40 or two spaces after
// a longer text. "folder = /srv/class/7b" has 22 characters and gets 18 spaces; a text of 45 would
// be widened to 47.
std::string settingLine(const std::string& keyAndValue, const std::string& where) {
  std::string line = keyAndValue;
  line.resize(std::max<std::size_t>(line.size() + 2, 40), ' ');
  return line + "# " + where + "\n";
}

TEST_F(SettingsProgramTest, EachLevelGoesOverTheOneBeforeAndSettingsSaysWhereEachCameFrom) {
  // The expected lines quote these paths, which lie in this test's own temporary folder and so
  // cannot be written into the table as fixed text.
  const std::string system = systemFile.string(), user = userFile.string();
  struct Case {
    std::string name;
    std::string systemText;
    std::string userText;
    std::string arguments;
    std::string folderLine;  // the folder's line of --settings
    std::string otherLine;   // and another one's
  };
  const Case cases[] = {
      {"built in", "", "", "", settingLine("folder = ", "built in"), settingLine("front-end = automatic", "built in")},
      {"the machine's file", "# the lab\nfolder = /srv/class/7b\nfront-end = terminal\n", "", "",
       settingLine("folder = /srv/class/7b", "from " + system + ", line 2"),
       settingLine("front-end = terminal", "from " + system + ", line 3")},
      {"the account's file over the machine's", "folder = /srv/class/7b\n", "\nfolder = /home/al/scores\n", "",
       settingLine("folder = /home/al/scores", "from " + user + ", line 2"),
       settingLine("front-end = automatic", "built in")},
      {"an empty value in the account's file puts the built-in one back", "folder = /srv/class/7b\n", "folder =\n", "",
       settingLine("folder = ", "from " + user + ", line 1"), settingLine("front-end = automatic", "built in")},
      {"the command line over both", "folder = /srv/class/7b\nfront-end = window\n", "folder = /home/al/scores\n",
       "--folder /mnt/stick --terminal", settingLine("folder = /mnt/stick", "from the command line"),
       settingLine("front-end = terminal", "from the command line")},
      {"the class server's address from the file, the folder from the command line",
       "class = http://10.0.0.5:8080/\nfolder = /srv/class/7b\n", "", "--folder /mnt/stick",
       settingLine("folder = /mnt/stick", "from the command line"),
       settingLine("class = http://10.0.0.5:8080/", "from " + system + ", line 1")},
      {"the class server's address from the command line", "class = http://10.0.0.5:8080/\n", "",
       "--class http://10.0.0.9:8080/", settingLine("folder = ", "built in"),
       settingLine("class = http://10.0.0.9:8080/", "from the command line")},
      {"speech built in", "", "", "", settingLine("folder = ", "built in"), settingLine("speech = off", "built in")},
      {"speech from the machine's file", "speech = after\n", "", "", settingLine("folder = ", "built in"),
       settingLine("speech = after", "from " + system + ", line 1")},
      {"speech from the command line over the files", "speech = after\n", "speech = off\n", "--speech before-and-after",
       settingLine("folder = ", "built in"), settingLine("speech = before-and-after", "from the command line")},
      {"the accommodations built in", "", "", "", settingLine("marker = walking", "built in"),
       settingLine("motion = full", "built in")},
      {"an accommodation from the machine's file", "extra-slow = on\n", "", "", settingLine("folder = ", "built in"),
       settingLine("extra-slow = on", "from " + system + ", line 1")},
      {"the accommodations from the command line", "marker = walking\n", "",
       "--marker by-hand --reduced-motion --extra-slow", settingLine("marker = by-hand", "from the command line"),
       settingLine("motion = reduced", "from the command line")},
  };
  for (const Case& c : cases) {
    // The other options follow --settings, so the program has to take in the whole command line
    // before it prints.
    const Outcome outcome = run(c.systemText, c.userText, "--settings " + c.arguments);
    EXPECT_EQ(outcome.status, 0) << c.name << ": " << outcome.err;
    // Searches instead of comparing, because the output also lists the other settings. The
    // expected line ends in a newline, so nothing may follow the source.
    EXPECT_NE(outcome.out.find(c.folderLine), std::string::npos) << c.name << ":\n" << outcome.out;
    EXPECT_NE(outcome.out.find(c.otherLine), std::string::npos) << c.name << ":\n" << outcome.out;
    EXPECT_EQ(outcome.err, "") << c.name;
  }
}

// Finds the folder in effect through the error it causes: a folder that does not exist stops the
// program, and the message names it.
TEST_F(SettingsProgramTest, TheLessonUsesTheFolderOfTheLevelInEffectAndABadLineStopsIt) {
  const std::string system = systemFile.string(), user = userFile.string();
  // Nothing creates this path, and each level adds an ending of its own, /lab, /al or /stick, so
  // the message tells which level was used.
  const std::string missing = (scratch.path() / "missing").string();
  struct Case {
    std::string name;
    std::string systemText;
    std::string userText;
    std::string arguments;
    int status;
    std::string error;  // standard error
  };
  // The levels that should lose name /tmp, a folder that exists; if one of them won, the expected
  // message would not appear.
  const Case cases[] = {
      {"the machine's folder", "folder = " + missing + "/lab\n", "", "", 1,
       "manyfold: cannot save score files in " + missing + "/lab: No such file or directory\n"},
      {"the account's folder", "folder = /tmp\n", "folder = " + missing + "/al\n", "", 1,
       "manyfold: cannot save score files in " + missing + "/al: No such file or directory\n"},
      {"the command line's folder", "folder = /tmp\n", "folder = /tmp\n", "--folder " + missing + "/stick", 1,
       "manyfold: cannot save score files in " + missing + "/stick: No such file or directory\n"},
      {"a bad line in the machine's file", "front-end = window\n# the lab\nfolder /srv\n", "", "", 1,
       "manyfold: " + system + ", line 3: this is not a \"key = value\" line\n"},
      {"a bad line in the account's file", "", "front-end = tv\n", "", 1,
       "manyfold: " + user + ", line 1: front-end must be window, terminal or automatic, not tv\n"},
      {"a bad line stops --settings too", "", "[me]\nfolder = /tmp\n", "--settings", 1,
       "manyfold: " + user + ", line 1: the settings have no [sections]\n"},
  };
  for (const Case& c : cases) {
    // Asks for the terminal on every run, so a front-end = window in a file cannot make the
    // outcome depend on a display.
    const Outcome outcome = run(c.systemText, c.userText, "--terminal " + c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.err, c.error) << c.name;
    EXPECT_EQ(outcome.out, "") << c.name << ": the lesson did not start";
  }
}

// --settings still ends with status 0 for a folder the lesson would refuse: it reports the trouble
// as a note after the settings.
TEST_F(SettingsProgramTest, SettingsSaysWhenTheFolderCannotTakeScoreFiles) {
  const fs::path missing = scratch.path() / "missing", readOnly = scratch.path() / "read-only";
  fs::create_directory(readOnly);
  // Read and execute without write let the owner list and enter the folder but create nothing in
  // it, which gives "Permission denied" where the missing folder gives "No such file or
  // directory".
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    std::string folder;
    std::string note;  // the line after the settings; empty for none
  };
  const Case cases[] = {
      {scratch.path().string(), ""},
      {missing.string(), "# the folder " + missing.string() +
                             " cannot take score files: No such file or directory; the lesson will not "
                             "start\n"},
      {readOnly.string(), "# the folder " + readOnly.string() +
                              " cannot take score files: Permission denied; the lesson will not start\n"},
  };
  for (const Case& c : cases) {
    // The superuser writes into any folder: the read-only one is tried by an ordinary account.
    if (c.folder == readOnly.string() && ::geteuid() == 0) continue;
    const Outcome outcome = run("folder = " + c.folder + "\n", "", "--settings");
    EXPECT_EQ(outcome.status, 0) << c.folder;
    // Takes everything from the note to the end of the output, so the comparison also fails if
    // anything is printed after it. No note counts as an empty text.
    const std::size_t note = outcome.out.find("# the folder");
    EXPECT_EQ(note == std::string::npos ? "" : outcome.out.substr(note), c.note) << c.folder;
  }
  fs::permissions(readOnly, fs::perms::owner_all);
}

TEST_F(SettingsProgramTest, ASettingsFileThatCannotBeReadStopsTheProgram) {
  // write() leaves a folder alone. Without that check, its fs::remove would delete this empty
  // folder and the run would find no settings file instead of an unreadable one.
  fs::create_directory(systemFile);  // a folder where the file should be
  const Outcome outcome = run("", "", "--terminal");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "manyfold: cannot read the settings file " + systemFile.string() + ": it is a folder\n");
}

// Under `sudo -u`, say, HOME is another account's: its settings file is not this account's to read.
TEST(SettingsFile, OneBehindAFolderThisAccountMayNotEnterIsNotThere) {
  testing::TemporaryFolder scratch("manyfold-settings");
  const fs::path hidden = scratch.path() / "home", file = hidden / "manyfold.conf";
  fs::create_directory(hidden);
  // Written while the folder can still be entered; after the next line an ordinary account could
  // not create it.
  std::ofstream(file) << "folder = /srv/class/7b\n";
  fs::permissions(hidden, fs::perms::none);  // the superuser enters any folder: the child drops it
  // Runs in a child because giving up the superuser's identity cannot be taken back, and the test
  // process still needs its rights afterwards. The group is changed before the user, since an
  // ordinary user may no longer change it. If either change fails, the child says "root" and the
  // comparison below fails with that word.
  const std::string said = testing::inChildProcess([&] {
                             if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                               return std::string("root");
                             Settings settings = builtInSettings();
                             const auto problem = readSettingsFile(file.string(), SettingLevel::UserFile, settings);
                             return problem.value_or("folder = " + settings.folder.value);
                           }).said;
  // Gives the rights back while scratch still exists, because an ordinary account cannot delete
  // the file inside a folder it may not enter.
  fs::permissions(hidden, fs::perms::owner_all);
  // An empty folder value shows both things at once: no problem was reported, and the
  // /srv/class/7b in the hidden file was not read.
  EXPECT_EQ(said, "folder = ");
}

}  // namespace
}  // namespace manyfold
