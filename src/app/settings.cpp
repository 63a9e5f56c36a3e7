// Settings files read with inih, one line at a time through a reader of our own, so that every problem (a
// line inih cannot read, an unknown key, a value that cannot be used, a line too long) is named with its
// line number.
#include "app/settings.h"

#include <ini.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "lesson/lesson.h"
#include "platform/class_server_address.h"

namespace manyfold {

namespace {
constexpr std::size_t kLargestFile = std::size_t{64} * 1024;
// inih's line buffer holds this many characters with the newline and the terminating zero.
constexpr int kLongestLine = INI_MAX_LINE - 2;

constexpr std::string_view kFolderKey = "folder";
constexpr std::string_view kClassKey = "class";
constexpr std::string_view kProgramMenuKey = "program-menu";
constexpr std::string_view kFrontEndKey = "front-end";
constexpr std::string_view kLanguageKey = "language";
constexpr std::string_view kSpeechKey = "speech";
constexpr std::string_view kMarkerKey = "marker";
constexpr std::string_view kExtraSlowKey = "extra-slow";
constexpr std::string_view kMotionKey = "motion";
// Only the machine's file may hold it: the keys that nothing after that file changes.
constexpr std::string_view kLockedKey = "locked";
// The group of the machine's file that manyfold-class reads when it runs as a service; the lesson passes it by.
constexpr std::string_view kClassServerGroup = "[class-server]";

// Every key a settings file may set, in the order --settings shows them. Reading, locking and showing all go
// through this table, so a key added here is locked like every other.
struct SettingKey {
  std::string_view name;
  Setting Settings::*member;
};
constexpr SettingKey kSettingKeys[] = {
    {kFolderKey, &Settings::folder},           {kClassKey, &Settings::classServer},
    {kProgramMenuKey, &Settings::programMenu}, {kFrontEndKey, &Settings::frontEnd},
    {kLanguageKey, &Settings::language},       {kSpeechKey, &Settings::speech},
    {kMarkerKey, &Settings::marker},           {kExtraSlowKey, &Settings::extraSlow},
    {kMotionKey, &Settings::motion},
};

// The settings whose value is one of a few words, with those words.
struct ChoiceSetting {
  std::string_view key;
  std::string_view problem;  // the words it takes, for the refusal
  std::array<std::string_view, 3> words;
};
constexpr ChoiceSetting kChoiceSettings[] = {
    {kFrontEndKey, "window, terminal or automatic", {"window", "terminal", "automatic"}},
    {kMarkerKey, "walking or by-hand", {"walking", "by-hand", ""}},
    {kExtraSlowKey, "off or on", {"off", "on", ""}},
    {kMotionKey, "full or reduced", {"full", "reduced", ""}},
};

// "folder, class, program-menu and front-end"
std::string keyList() {
  std::string list;
  const std::size_t count = std::size(kSettingKeys);
  for (std::size_t index = 0; index < count; ++index) {
    if (index > 0) list += index + 1 == count ? " and " : ", ";
    list += kSettingKeys[index].name;
  }
  return list;
}

// One file's reading: where the reader stands, and the first problem met.
struct FileReading {
  std::string_view rest;
  int line = 0;
  int problemLine = 0;
  std::string problem;
  Settings settings;
  SettingLevel level;
  std::string file;
  bool inClassServerGroup = false;  // from its [class-server] line on, the file is manyfold-class's

  void refuse(std::string reason) {
    if (problemLine != 0) return;
    problemLine = line;
    problem = std::move(reason);
  }
};

// Hands inih the next line, cut at the buffer's size; a longer line is refused and its rest skipped.
char* nextLine(char* buffer, int size, void* stream) {
  auto& reading = *static_cast<FileReading*>(stream);
  if (reading.rest.empty()) return nullptr;
  const std::size_t end = reading.rest.find('\n');
  const std::size_t length = end == std::string_view::npos ? reading.rest.size() : end + 1;
  std::string_view line = reading.rest.substr(0, length);
  reading.rest.remove_prefix(length);
  ++reading.line;
  if (line.size() > static_cast<std::size_t>(std::min(size - 2, kLongestLine)) + (line.ends_with('\n') ? 1 : 0)) {
    reading.refuse("the line is longer than " + std::to_string(kLongestLine) + " characters");
    line = "#\n";
  }
  if (const std::size_t first = line.find_first_not_of(" \t"); first != std::string_view::npos && line[first] == '[') {
    const bool classServerGroup = line.substr(first).starts_with(kClassServerGroup);
    if (reading.level != SettingLevel::SystemFile) {
      reading.refuse("the settings have no [sections]");
    } else if (!classServerGroup) {
      reading.refuse("the only [section] is [class-server], which manyfold-class reads");
    }
    reading.inClassServerGroup = true;
  }
  if (reading.inClassServerGroup) line = "#\n";
  std::copy(line.begin(), line.end(), buffer);
  buffer[line.size()] = '\0';
  return buffer;
}

bool hasControlCharacter(std::string_view value) {
  return std::ranges::any_of(value, [](unsigned char character) { return character < 0x20 || character == 0x7f; });
}

// Why `value` cannot be the setting `key`, if it cannot. An empty value puts the built-in one back.
std::optional<std::string> valueProblem(std::string_view key, std::string_view value) {
  if (hasControlCharacter(value)) return std::string(key) + " holds a control character";
  if (value.empty()) return std::nullopt;
  if (key == kFolderKey && value.starts_with('~')) return "folder: ~ is not expanded here; write the full path";
  if (key == kClassKey) {
    ReadResult<ClassServerAddress> address = parseClassServerAddress(value);
    if (!address.value) return "class: " + address.problem;
  }
  if (key == kProgramMenuKey && value.find('/') != std::string_view::npos && !value.starts_with('/')) {
    return "program-menu must be a program's name, found on the PATH, or a full path starting with /";
  }
  for (const ChoiceSetting& choice : kChoiceSettings) {
    if (key == choice.key && std::ranges::find(choice.words, value) == choice.words.end()) {
      return std::string(key) + " must be " + std::string(choice.problem) + ", not " + std::string(value);
    }
  }
  if (key == kLanguageKey &&
      !std::ranges::all_of(value, [](unsigned char c) { return std::isalpha(c) != 0 || c == '_' || c == '@'; })) {
    return "language must be a language's code such as de or de_AT, not " + std::string(value);
  }
  if (key == kSpeechKey && !speechModeNamed(value)) {
    return "speech must be off, after or before-and-after, not " + std::string(value);
  }
  return std::nullopt;
}

Setting* settingNamed(Settings& settings, std::string_view key) {
  for (const SettingKey& known : kSettingKeys) {
    if (known.name == key) return &(settings.*known.member);
  }
  return nullptr;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// `locked = folder, class`: each key named holds this file's value (or the built-in one) from here on. A key
// that another file locked first stays that file's.
void lockKeys(FileReading& reading, std::string_view names) {
  while (!names.empty()) {
    const std::size_t comma = names.find(',');
    const std::string_view name = trimmed(names.substr(0, comma));
    names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
    if (name.empty()) continue;
    if (settingNamed(reading.settings, name) == nullptr) {
      reading.refuse("locked: unknown setting " + std::string(name) + " (the settings are " + keyList() + ")");
      return;
    }
    reading.settings.locks.try_emplace(std::string(name), SettingLock{reading.file, reading.line});
  }
}

int takeLine(void* user, const char* /*section: none, the reader passes every group by*/, const char* name,
             const char* value) {
  auto& reading = *static_cast<FileReading*>(user);
  const std::string_view key = name;
  if (key == kLockedKey) {
    if (reading.level != SettingLevel::SystemFile) {
      reading.refuse("locked can be set only in the machine's settings file, " + std::string(kSystemSettingsFile));
    } else if (hasControlCharacter(value)) {
      reading.refuse("locked holds a control character");
    } else {
      lockKeys(reading, value);
    }
    return reading.problemLine == 0 ? 1 : 0;
  }
  Setting* setting = settingNamed(reading.settings, key);
  Settings builtIn = builtInSettings();
  if (setting == nullptr) {
    reading.refuse("unknown setting " + std::string(key) + " (the settings are " + keyList() + ")");
  } else if (const auto lock = reading.settings.locks.find(key);
             lock != reading.settings.locks.end() && lock->second.file != reading.file) {
    return 1;  // the machine's lock holds: this line is passed by, and --settings says why
  } else if (setting->level == reading.level) {
    reading.refuse(std::string(key) + " is set a second time (first on line " + std::to_string(setting->line) + ")");
  } else if (auto problem = valueProblem(key, value)) {
    reading.refuse(*problem);
  } else {
    // An empty value puts the built-in one back, at this level, so that an account can undo the machine's.
    setting->value = *value != '\0' ? std::string(value) : settingNamed(builtIn, key)->value;
    setting->level = reading.level;
    setting->file = reading.file;
    setting->line = reading.line;
    return 1;
  }
  return 0;
}

// The locked keys of `locking`, with their values, put into `settings`.
void takeLocked(const Settings& locking, Settings& settings) {
  for (const SettingKey& key : kSettingKeys) {
    if (locking.locks.contains(key.name)) settings.*key.member = locking.*key.member;
  }
  settings.locks = locking.locks;
}

std::string lockedBy(const SettingLock& lock) {
  return "locked by " + lock.file + ", line " + std::to_string(lock.line);
}

std::string fromWhere(const Setting& setting) {
  switch (setting.level) {
    case SettingLevel::BuiltIn: return "built in";
    case SettingLevel::CommandLine: return "from the command line";
    case SettingLevel::SystemFile:
    case SettingLevel::UserFile: return "from " + setting.file + ", line " + std::to_string(setting.line);
  }
  return "";
}
}  // namespace

Settings builtInSettings() {
  Settings settings;
  settings.programMenu.value = kProgramMenuName;
  settings.frontEnd.value = "automatic";
  settings.speech.value = speechModeName(SpeechMode::Off);
  settings.marker.value = "walking";
  settings.extraSlow.value = "off";
  settings.motion.value = "full";
  return settings;
}

SettingsFiles settingsFiles(const EnvironmentVariable& environment) {
  SettingsFiles files;
  const char* system = environment(kSystemSettingsVariable);
  files.system = system != nullptr && *system != '\0' ? system : kSystemSettingsFile;
  const char* configHome = environment("XDG_CONFIG_HOME");
  const char* home = environment("HOME");
  if (configHome != nullptr && configHome[0] == '/') {
    files.user = std::string(configHome) + "/manyfold/manyfold.conf";
  } else if (home != nullptr && home[0] == '/') {
    files.user = std::string(home) + "/.config/manyfold/manyfold.conf";
  }
  return files;
}

std::optional<std::string> readSettingsText(std::string_view text, const std::string& file, SettingLevel level,
                                            Settings& settings) {
  FileReading reading{text, 0, 0, "", settings, level, file};
  const int failedLine = ini_parse_stream(nextLine, &reading, takeLine, &reading);
  if (failedLine > 0 && (reading.problemLine == 0 || failedLine < reading.problemLine)) {
    reading.problemLine = failedLine;
    reading.problem = "this is not a \"key = value\" line";
  }
  if (reading.problemLine != 0) return file + ", line " + std::to_string(reading.problemLine) + ": " + reading.problem;
  settings = reading.settings;
  return std::nullopt;
}

// A file that is not there sets nothing; so does one behind a folder this account may not look into (a
// HOME that is another account's, as under `sudo -u`), whose file is not this account's own. A file that is
// there but cannot be read stops the program.
std::optional<std::string> readSettingsFile(const std::string& file, SettingLevel level, Settings& settings) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR || errno == EACCES) return std::nullopt;
    return "cannot read the settings file " + file + ": " + std::strerror(errno);
  }
  if (S_ISDIR(status.st_mode)) return "cannot read the settings file " + file + ": it is a folder";
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read the settings file " + file + ": " + std::strerror(errno);
  std::string text(kLargestFile + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return "cannot read the settings file " + file;
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kLargestFile) return "the settings file " + file + " is larger than 64 KiB";
  return readSettingsText(text, file, level, settings);
}

std::optional<std::string> readSettingsFiles(const SettingsFiles& files, Settings& settings) {
  if (!files.locks.empty() && files.locks != files.system) {
    Settings locking = builtInSettings();
    if (auto problem = readSettingsFile(files.locks, SettingLevel::SystemFile, locking)) return problem;
    takeLocked(locking, settings);
  }
  if (auto problem = readSettingsFile(files.system, SettingLevel::SystemFile, settings)) return problem;
  if (files.user.empty()) return std::nullopt;
  return readSettingsFile(files.user, SettingLevel::UserFile, settings);
}

// The command line's values go in first; then every locked key that one of them touched is put back, so that
// a lock holds however an option sets its key.
std::vector<std::string> applyCommandLine(const CommandLine& line, Settings& settings) {
  Settings before = settings;
  if (!line.classFolder.empty()) settings.folder = {line.classFolder, SettingLevel::CommandLine, "", 0};
  if (!line.classServerUrl.empty()) settings.classServer = {line.classServerUrl, SettingLevel::CommandLine, "", 0};
  if (line.frontEnd == FrontEndChoice::Window) settings.frontEnd = {"window", SettingLevel::CommandLine, "", 0};
  if (line.frontEnd == FrontEndChoice::Terminal) settings.frontEnd = {"terminal", SettingLevel::CommandLine, "", 0};
  if (!line.speech.empty()) settings.speech = {line.speech, SettingLevel::CommandLine, "", 0};
  if (!line.marker.empty()) settings.marker = {line.marker, SettingLevel::CommandLine, "", 0};
  if (line.extraSlow) settings.extraSlow = {"on", SettingLevel::CommandLine, "", 0};
  if (line.reducedMotion) settings.motion = {"reduced", SettingLevel::CommandLine, "", 0};
  std::vector<std::string> notTaken;
  for (const auto& [name, lock] : before.locks) {
    const Setting& held = *settingNamed(before, name);
    Setting& now = *settingNamed(settings, name);
    if (now.level != SettingLevel::CommandLine) continue;
    std::string said = "the command line's " + name;
    said += " is not taken: " + lockedBy(lock);
    said += " (" + name + " = " + held.value + ")";
    notTaken.push_back(std::move(said));
    now = held;
  }
  return notTaken;
}

SpeechMode speechOf(const Settings& settings) {
  return speechModeNamed(settings.speech.value).value_or(SpeechMode::Off);
}

FrontEndChoice frontEndOf(const Settings& settings) {
  if (settings.frontEnd.value == "window") return FrontEndChoice::Window;
  if (settings.frontEnd.value == "terminal") return FrontEndChoice::Terminal;
  return FrontEndChoice::Automatic;
}

Accommodations accommodationsOf(const Settings& settings) {
  return {.marker = settings.marker.value == "by-hand" ? MarkerMode::ByHand : MarkerMode::Walking,
          .slowest = settings.extraSlow.value == "on" ? SlowestSpeed::ExtraSlow : SlowestSpeed::Slow,
          .motion = settings.motion.value == "reduced" ? Motion::Reduced : Motion::Full};
}

void writeSettings(const Settings& settings, std::ostream& out) {
  for (const SettingKey& key : kSettingKeys) {
    const Setting& setting = settings.*key.member;
    std::string shown = std::string(key.name) + " = " + setting.value;
    shown.resize(std::max<std::size_t>(shown.size() + 2, 40), ' ');
    const auto lock = settings.locks.find(key.name);
    out << shown << "# " << (lock != settings.locks.end() ? lockedBy(lock->second) : fromWhere(setting)) << '\n';
  }
}

}  // namespace manyfold
