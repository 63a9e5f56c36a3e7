#pragma once
// The program's settings and where each one came from: built in, the machine's settings file
// (/etc/manyfold.conf), the account's (~/.config/manyfold/manyfold.conf) and the command line, each level
// over the one before. A file is plain `key = value` lines with `#` comments; a line that cannot be read
// stops the program with the file and the line named. The machine's file can lock keys (`locked = folder,
// class`): then neither the account's file, nor the command line, nor another file named by
// MANYFOLD_SYSTEM_SETTINGS changes them.
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "lesson/accommodations.h"
#include "lesson/speech_mode.h"

namespace manyfold {

enum class SettingLevel { BuiltIn, SystemFile, UserFile, CommandLine };

struct Setting {
  std::string value;
  SettingLevel level = SettingLevel::BuiltIn;
  std::string file;  // the settings file it was read from, if it was
  int line = 0;      // and its line there
};

// Where a `locked` entry names a key: only that file sets the key then.
struct SettingLock {
  std::string file;
  int line = 0;
};

struct Settings {
  Setting folder;       // the class folder; empty for the folder the program starts in
  Setting classServer;  // the class server's address; empty for none
  Setting programMenu;  // the command that "2. GO TO PROGRAM MENU" starts
  Setting frontEnd;     // window, terminal or automatic
  Setting language;     // the messages' language ("de", "de_AT"); empty for the environment's
  Setting speech;       // off, after or before-and-after
  // The accommodations a teacher chooses for the machine (lesson/accommodations.h).
  Setting marker;     // walking or by-hand
  Setting extraSlow;  // off or on
  Setting motion;     // full or reduced
  // The keys that the machine's file locks, by name.
  std::map<std::string, SettingLock, std::less<>> locks;
};

// The settings before any file or the command line is read.
Settings builtInSettings();

// The environment variable that names another machine-wide settings file than /etc/manyfold.conf (tests and
// trials use it). The keys that /etc/manyfold.conf locks hold whatever file it names.
inline constexpr const char* kSystemSettingsVariable = "MANYFOLD_SYSTEM_SETTINGS";
inline constexpr const char* kSystemSettingsFile = "/etc/manyfold.conf";

using EnvironmentVariable = std::function<const char*(const char*)>;

// Where the two settings files are for this environment. The account's is under XDG_CONFIG_HOME when that is
// an absolute path, else under HOME's .config; empty when neither tells.
struct SettingsFiles {
  std::string system;  // the machine-wide settings: /etc/manyfold.conf, or the file the variable names
  std::string user;
  std::string locks = kSystemSettingsFile;  // the file whose locks hold over every other, the system one included
};
SettingsFiles settingsFiles(const EnvironmentVariable& environment);

// Reads the text of the settings file `file` into `settings` at `level`. Returns the first problem as
// "FILE, line N: reason" and changes nothing then.
std::optional<std::string> readSettingsText(std::string_view text, const std::string& file, SettingLevel level,
                                            Settings& settings);

// The same from the disk. A file that does not exist, or that this account cannot look for, sets nothing;
// one that is there but cannot be read is a problem.
std::optional<std::string> readSettingsFile(const std::string& file, SettingLevel level, Settings& settings);

// Both files, the system's first; the first problem stops. When the system file is another than the locks'
// file, the locks' file is read first and the keys it locks keep its values.
std::optional<std::string> readSettingsFiles(const SettingsFiles& files, Settings& settings);

// What the command line names (the folder, the class server, the front end, speech) over everything else that is not
// locked. Returns, for each locked key the command line would have changed, why it was not taken.
std::vector<std::string> applyCommandLine(const CommandLine& line, Settings& settings);

// The front end that the `front-end` setting names.
FrontEndChoice frontEndOf(const Settings& settings);

// The speech mode that the `speech` setting names.
SpeechMode speechOf(const Settings& settings);
// The accommodations that the `marker`, `extra-slow` and `motion` settings name.
Accommodations accommodationsOf(const Settings& settings);

// Every setting in effect and where it came from, one a line, for `manyfold --settings`.
void writeSettings(const Settings& settings, std::ostream& out);

}  // namespace manyfold
