// Settings files read with inih, one line at a time through a reader of our own, so that every problem (a
// line inih cannot read, an unknown key, a value that cannot be used, a line too long) is named with its
// line number.
#include "app/settings.h"

#include <ini.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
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

// One file's reading: where the reader stands, and the first problem met.
struct FileReading {
  std::string_view rest;
  int line = 0;
  int problemLine = 0;
  std::string problem;
  Settings settings;
  SettingLevel level;
  std::string file;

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
  if (line.find_first_not_of(" \t") != std::string_view::npos && line[line.find_first_not_of(" \t")] == '[') {
    reading.refuse("the settings have no [sections]");
    line = "#\n";
  }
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
  if (key == kFrontEndKey && value != "window" && value != "terminal" && value != "automatic") {
    return "front-end must be window, terminal or automatic, not " + std::string(value);
  }
  return std::nullopt;
}

Setting* settingNamed(Settings& settings, std::string_view key) {
  if (key == kFolderKey) return &settings.folder;
  if (key == kClassKey) return &settings.classServer;
  if (key == kProgramMenuKey) return &settings.programMenu;
  if (key == kFrontEndKey) return &settings.frontEnd;
  return nullptr;
}

int takeLine(void* user, const char* /*section: none, the reader refuses them*/, const char* name, const char* value) {
  auto& reading = *static_cast<FileReading*>(user);
  const std::string_view key = name;
  Setting* setting = settingNamed(reading.settings, key);
  Settings builtIn = builtInSettings();
  if (setting == nullptr) {
    reading.refuse("unknown setting " + std::string(key) + " (the settings are folder, class, program-menu and " +
                   "front-end)");
  } else if (setting->level == reading.level) {
    reading.refuse(std::string(key) + " is set a second time (first on line " + std::to_string(setting->line) + ")");
  } else if (auto problem = valueProblem(key, value)) {
    reading.refuse(*problem);
  } else {
    // An empty value puts the built-in one back, at this level, so that an account can undo the machine's.
    const std::string chosen = *value != '\0' ? std::string(value) : settingNamed(builtIn, key)->value;
    *setting = {chosen, reading.level, reading.file, reading.line};
    return 1;
  }
  return 0;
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
  if (auto problem = readSettingsFile(files.system, SettingLevel::SystemFile, settings)) return problem;
  if (files.user.empty()) return std::nullopt;
  return readSettingsFile(files.user, SettingLevel::UserFile, settings);
}

void applyCommandLine(const CommandLine& line, Settings& settings) {
  if (!line.classFolder.empty()) settings.folder = {line.classFolder, SettingLevel::CommandLine, "", 0};
  if (!line.classServerUrl.empty()) settings.classServer = {line.classServerUrl, SettingLevel::CommandLine, "", 0};
  if (line.frontEnd == FrontEndChoice::Window) settings.frontEnd = {"window", SettingLevel::CommandLine, "", 0};
  if (line.frontEnd == FrontEndChoice::Terminal) settings.frontEnd = {"terminal", SettingLevel::CommandLine, "", 0};
}

FrontEndChoice frontEndOf(const Settings& settings) {
  if (settings.frontEnd.value == "window") return FrontEndChoice::Window;
  if (settings.frontEnd.value == "terminal") return FrontEndChoice::Terminal;
  return FrontEndChoice::Automatic;
}

void writeSettings(const Settings& settings, std::ostream& out) {
  const std::array<std::pair<std::string_view, const Setting*>, 4> rows = {{{kFolderKey, &settings.folder},
                                                                            {kClassKey, &settings.classServer},
                                                                            {kProgramMenuKey, &settings.programMenu},
                                                                            {kFrontEndKey, &settings.frontEnd}}};
  for (const auto& [key, setting] : rows) {
    std::string shown = std::string(key) + " = " + setting->value;
    shown.resize(std::max<std::size_t>(shown.size() + 2, 40), ' ');
    out << shown << "# " << fromWhere(*setting) << '\n';
  }
}

}  // namespace manyfold
