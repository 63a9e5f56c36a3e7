// The service's start: its group of the machine's settings file read with inih, line by line so that every
// problem names its line; then the address file made for the account and the teachers' group, and the
// account taken for good.
#include "class/class_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <ini.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace manyfold {

namespace {

// Turns the machine's settings file into the arguments of an ordinary start and gives up root on
// the way. The text goes through inih, which pulls lines from nextLine and hands keys to takeLine;
// both work on one GroupReading, which keeps the line number and the first problem. startService
// then looks up the account and group, opens the address file while it still has its starting
// rights, and only then becomes the account. Afterwards TeacherAddressCopy uses the open
// descriptor to keep the latest teacher's address in that file.
constexpr std::string_view kGroup = "class-server";
constexpr std::size_t kLargestFile = std::size_t{64} * 1024;

// The state shared by the two inih callbacks: nextLine moves rest and line forward, and takeLine
// reports problems against that line.
struct GroupReading {
  std::string_view rest;
  int line = 0;
  int problemLine = 0;
  std::string problem;
  ServiceSettings settings;
  std::vector<std::string> seen;
  bool groupFound = false;

  void refuse(std::string reason) {
    // Lines count from 1, so 0 means no problem yet. The first reason stays and later ones are
    // dropped.
    if (problemLine != 0) return;
    problemLine = line;
    problem = std::move(reason);
  }
};

// Stands in for fgets: one line per call with its newline kept, and null at the end of the text. A
// last line without a newline is handed out as well.
char* nextLine(char* buffer, int size, void* stream) {
  auto& reading = *static_cast<GroupReading*>(stream);
  if (reading.rest.empty()) return nullptr;
  const std::size_t end = reading.rest.find('\n');
  const std::size_t length = end == std::string_view::npos ? reading.rest.size() : end + 1;
  std::string_view line = reading.rest.substr(0, length);
  reading.rest.remove_prefix(length);
  ++reading.line;
  // inih calls back only for a key: the group's own line tells that it is there, even when it is empty.
  if (const std::size_t first = line.find_first_not_of(" \t");
      first != std::string_view::npos && line.substr(first).starts_with("[class-server]")) {
    reading.groupFound = true;
  }
  // The buffer must also hold the closing zero. With a size of 200, a line fits up to 199 bytes
  // with its newline, which is the 198 characters the message names.
  if (line.size() + 1 > static_cast<std::size_t>(size)) {
    reading.refuse("the line is longer than " + std::to_string(size - 2) + " characters");
    // A comment line takes its place, so inih reads on and its line count stays equal to ours.
    line = "#\n";
  }
  std::copy(line.begin(), line.end(), buffer);
  buffer[line.size()] = '\0';
  return buffer;
}

bool isPort(std::string_view text) {
  int port = 0;
  // Checking the end refuses text with a tail, such as "80a"; an empty text or a number too large
  // for int comes back as a failure.
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), port);
  return failure == std::errc{} && end == text.data() + text.size() && port >= 0 && port <= 65535;
}

// Takes dotted IPv4 numbers only; host names and IPv6 addresses are refused.
bool isIpv4Address(const std::string& text) {
  in_addr address{};
  return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// Why `value` cannot be the group's `key`, if it cannot.
std::optional<std::string> valueProblem(std::string_view key, const std::string& value) {
  // The unsigned char matters: as signed values, the bytes of UTF-8 letters would be negative and
  // count as below 0x20. Tabs inside a value are refused too.
  if (std::ranges::any_of(value, [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
    return std::string(key) + " holds a control character";
  }
  if (key == "folder" && !value.starts_with('/')) return "folder must be a full path, starting with /";
  if (key == "port" && !isPort(value)) return "port must be a number from 0 to 65535, not " + value;
  if (key == "address" && !isIpv4Address(value)) return "address must be an address such as 0.0.0.0, not " + value;
  if (key == "account" && value.empty()) return "account must name the account the class server runs as";
  return std::nullopt;
}

// The pointer leads into `settings`, so takeLine can check a value first and store it afterwards.
// Null means the key is unknown.
std::string* fieldNamed(ServiceSettings& settings, std::string_view key) {
  if (key == "folder") return &settings.folder;
  if (key == "port") return &settings.port;
  if (key == "address") return &settings.address;
  if (key == "account") return &settings.account;
  if (key == "teachers") return &settings.teachers;
  return nullptr;
}

int takeLine(void* user, const char* section, const char* name, const char* value) {
  auto& reading = *static_cast<GroupReading*>(user);
  if (std::string_view(section) != kGroup) return 1;  // the lesson's lines, which the lesson checks
  const std::string key = name;
  std::string* field = fieldNamed(reading.settings, key);
  if (field == nullptr) {
    reading.refuse("unknown setting " + key + " in [class-server] (its settings are folder, port, address, " +
                   "account and teachers)");
  } else if (std::ranges::find(reading.seen, key) != reading.seen.end()) {
    reading.refuse(key + " is set a second time in [class-server]");
  } else if (auto problem = valueProblem(key, value)) {
    reading.refuse(*problem);
  } else {
    reading.seen.push_back(key);
    *field = value;
    return 1;
  }
  // Zero makes inih report this line as failed; readServiceSettings then finds the same number in
  // problemLine and keeps the fuller reason.
  return 0;
}

std::optional<std::string> readWhole(const std::string& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read " + file + ": " + std::strerror(errno);
  // One byte more than allowed is asked for, which tells a file of exactly 65536 bytes, accepted,
  // from a larger one.
  text.assign(kLargestFile + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kLargestFile) return file + " is larger than 64 KiB";
  return std::nullopt;
}

// The address file, made before the account is taken, so that it can belong to the account and the
// teachers' group: it is written only by the server, and read by the teachers.
int openAddressFile(const std::string& path, uid_t owner, gid_t group, bool groupReads, std::string& problem) {
  std::error_code ignored;
  // A failure here is left to the open below, which then fails and gives the reason.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  // O_NOFOLLOW refuses a symbolic link as the file itself, and O_TRUNC drops the address of an
  // earlier start. The mode stays narrow until the owner is set.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) {
    problem = "cannot make the teacher's address file " + path + ": " + std::strerror(errno);
    return -1;
  }
  // Only root can give the file away; an account starting the service itself keeps its own. fchmod
  // sets the exact mode, whatever the umask or the mode of a file that was already there.
  if ((::geteuid() == 0 && ::fchown(file, owner, group) != 0) || ::fchmod(file, groupReads ? 0640 : 0600) != 0) {
    problem = "cannot give the teacher's address file " + path + " to its account: " + std::strerror(errno);
    ::close(file);
    return -1;
  }
  return file;
}

// For good: the groups, the group and the account; then a way back to root must be gone.
std::optional<std::string> becomeAccount(const passwd& account) {
  // The order is needed: setting the groups takes root's rights, which setuid gives up.
  if (::initgroups(account.pw_name, account.pw_gid) != 0 || ::setgid(account.pw_gid) != 0 ||
      ::setuid(account.pw_uid) != 0) {
    return std::string("cannot become the account ") + account.pw_name + ": " + std::strerror(errno);
  }
  if (::setuid(0) == 0) return "the class server could become root again after taking its account";
  return std::nullopt;
}

// The service's state folder (systemd's StateDirectory=), given to the account alone: what the server keeps
// across restarts lives there.
void handOverStateFolder(const passwd& account) {
  // Without a full path in the variable, nothing is changed. The caller comes here before
  // becomeAccount, since chown needs root.
  const char* folder = std::getenv("STATE_DIRECTORY");
  if (folder == nullptr || *folder != '/') return;
  if (::chown(folder, account.pw_uid, account.pw_gid) == 0) ::chmod(folder, 0700);
  ::setenv("XDG_STATE_HOME", folder, 1);
}

}  // namespace

ReadServiceSettings readServiceSettings(std::string_view text, const std::string& file) {
  GroupReading reading;
  reading.rest = text;
  const int failedLine = ini_parse_stream(nextLine, &reading, takeLine, &reading);
  if (failedLine > 0 && (reading.problemLine == 0 || failedLine < reading.problemLine)) {
    reading.problemLine = failedLine;
    reading.problem = "this is not a \"key = value\" line";
  }
  if (reading.problemLine != 0)
    return {std::nullopt, file + ", line " + std::to_string(reading.problemLine) + ": " + reading.problem};
  if (!reading.groupFound) {
    return {std::nullopt,
            file + " has no [class-server] group (its settings are folder, port, address, account and teachers)"};
  }
  // Only folder and account must be given: port and address have defaults, and an empty teachers
  // means the account alone reads the file.
  if (reading.settings.folder.empty()) return {std::nullopt, file + ": [class-server] names no folder"};
  if (reading.settings.account.empty()) return {std::nullopt, file + ": [class-server] names no account to run as"};
  return {std::move(reading.settings), {}};
}

// The account and the teachers' group are left out, as startService has already acted on them.
std::vector<std::string> serviceArguments(const ServiceSettings& settings) {
  return {"--folder", settings.folder, "--port", settings.port, "--bind", settings.address};
}

ServiceStart startService(const std::string& settingsFile, const std::string& addressFile) {
  std::string text;
  if (auto problem = readWhole(settingsFile, text)) return {-1, {}, *problem};
  ReadServiceSettings read = readServiceSettings(text, settingsFile);
  if (!read.settings) return {-1, {}, read.problem};
  const ServiceSettings& settings = *read.settings;
  const passwd* found = ::getpwnam(settings.account.c_str());
  if (found == nullptr)
    return {-1, {}, "the account " + settings.account + " that " + settingsFile + " names does not exist"};
  // Copies only the struct: pw_name and pw_dir still point into getpwnam's own storage, so no
  // other lookup of an account may come before their last use below.
  const passwd account = *found;
  // Compares the number, not the name, so another name for user 0 is refused too.
  if (account.pw_uid == 0)
    return {-1, {}, "the class server never runs as root: name another account in " + settingsFile};
  gid_t readers = account.pw_gid;
  if (!settings.teachers.empty()) {
    const group* teachers = ::getgrnam(settings.teachers.c_str());
    if (teachers == nullptr)
      return {-1, {}, "the group " + settings.teachers + " that " + settingsFile + " names does not exist"};
    readers = teachers->gr_gid;
  }
  if (::geteuid() != 0 && ::geteuid() != account.pw_uid) {
    return {-1, {}, "start the service as root (systemd does) or as the account " + settings.account};
  }
  std::string problem;
  // Must come before becomeAccount: as root it can create the file and pass it to the account and
  // the readers' group.
  const int file = openAddressFile(addressFile, account.pw_uid, readers, !settings.teachers.empty(), problem);
  if (file < 0) return {-1, {}, problem};
  if (::geteuid() == 0) {
    handOverStateFolder(account);
    if (auto refused = becomeAccount(account)) {
      ::close(file);
      return {-1, {}, *refused};
    }
  }
  ::setenv("HOME", account.pw_dir, 1);
  ::setenv("USER", account.pw_name, 1);
  ::setenv("LOGNAME", account.pw_name, 1);
  // The descriptor stays open and passes to the caller.
  return {file, serviceArguments(settings), {}};
}

// No buffer is ever set, so each character written comes through here, and line_ gathers them
// until the newline.
int TeacherAddressCopy::overflow(int character) {
  // An end-of-file value carries no character to write; not_eof reports success, where returning
  // it unchanged would mean failure.
  if (character == traits_type::eof()) return traits_type::not_eof(character);
  line_ += static_cast<char>(character);
  if (character == '\n') {
    // "teacher: " has 9 characters, so the file gets what follows them, newline included. Emptying
    // it first leaves no tail of a longer address, and pwrite at offset 0 does not depend on the
    // file position.
    if (line_.starts_with("teacher: ") && ::ftruncate(addressFile_, 0) == 0) {
      [[maybe_unused]] const ssize_t written = ::pwrite(addressFile_, line_.data() + 9, line_.size() - 9, 0);
    }
    line_.clear();
  }
  return through_.sputc(static_cast<char>(character));
}

int TeacherAddressCopy::sync() { return through_.pubsync(); }

}  // namespace manyfold
