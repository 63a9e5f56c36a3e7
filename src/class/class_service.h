#pragma once
// manyfold-class as the system's service (`manyfold-class --service`, which manyfold-class.service runs):
// the room's folder, port and address, the account to serve as and the teachers' group come from the
// [class-server] group of /etc/manyfold.conf. The service is started as root only to read that file and
// take the account; it serves as the account, never as root.
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace manyfold {

inline constexpr const char* kServiceOption = "--service";
inline constexpr const char* kServiceSettingsFile = "/etc/manyfold.conf";
// The teacher's address, readable by the account and the teachers' group only.
inline constexpr const char* kTeacherAddressFile = "/run/manyfold-class/teacher-address";

struct ServiceSettings {
  std::string folder;
  std::string port = "8080";
  std::string address = "0.0.0.0";
  std::string account;   // the account the server runs as
  std::string teachers;  // the group that may read the teacher's address; empty: the account alone
};

struct ReadServiceSettings {
  std::optional<ServiceSettings> settings;
  std::string problem;  // "FILE, line N: reason", or what is missing
};

// The [class-server] group of a settings file's text; the lines before it are the lesson's.
ReadServiceSettings readServiceSettings(std::string_view text, const std::string& file);

// The arguments of an ordinary start that the settings stand for (--folder, --port, --bind).
std::vector<std::string> serviceArguments(const ServiceSettings& settings);

// Reads kServiceSettingsFile, makes the address file, and becomes the account (from root; a start by the
// account itself stays as it is). Returns the open address file (or -1 with `problem`) and the arguments.
struct ServiceStart {
  int addressFile = -1;
  std::vector<std::string> arguments;
  std::string problem;
};
ServiceStart startService(const std::string& settingsFile, const std::string& addressFile);

}  // namespace manyfold

namespace manyfold {

// Hands every character on to `through` (the journal, under systemd) and writes each line that begins
// "teacher: " into the address file, in place of the one before.
class TeacherAddressCopy : public std::streambuf {
 public:
  TeacherAddressCopy(std::streambuf& through, int addressFile) : through_(through), addressFile_(addressFile) {}

 protected:
  int overflow(int character) override;
  int sync() override;

 private:
  std::streambuf& through_;
  int addressFile_;
  std::string line_;
};

}  // namespace manyfold
