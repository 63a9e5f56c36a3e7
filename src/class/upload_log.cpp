// JSON lines with nlohmann::json; the file opened with O_APPEND so that each line lands whole at the end.
#include "class/upload_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

namespace manyfold {

namespace {
// The owner reads and writes, the group reads, others get nothing.
constexpr mode_t kLogMode = 0640;
}  // namespace

// Whole seconds in UTC, whatever the machine's time zone. The text takes 20 characters and its end
// mark, so 32 are enough.
std::string utcText(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm parts{};
  ::gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// The ordered kind of JSON keeps the fields as they are set here, with the time first; the plain
// kind would sort them by name. Broken UTF-8 in a client's texts is replaced, so a bad name cannot
// make the dump throw and cost the line.
std::string uploadLogJson(const UploadLogLine& line) {
  nlohmann::ordered_json json;
  json["time"] = utcText(line.time);
  json["address"] = line.address;
  json["run"] = line.run;
  if (!line.runSeen.empty()) json["runSeen"] = line.runSeen;
  json["file"] = line.file;
  if (!line.login.empty()) json["login"] = line.login;
  if (!line.section.empty()) json["section"] = line.section;
  json["status"] = line.status;
  if (!line.earlier.empty()) json["earlier"] = line.earlier;
  if (!line.reason.empty()) json["reason"] = line.reason;
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<UploadLogWriter> UploadLogWriter::open(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kUploadLogName;
  // O_NOFOLLOW makes the open fail when uploads.log itself is a link, and O_CLOEXEC keeps the file
  // from programs the server starts.
  const int file = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLogMode);
  if (file < 0) {
    return {errno == EACCES ? ResultCode::NotPermitted : ResultCode::Failed,
            "cannot open the upload log " + path.string() + ": " + std::strerror(errno)};
  }
  ::fchmod(file, kLogMode);  // whatever the umask made of it
  return UploadLogWriter(file);
}

// The moved-from writer gets -1, or both destructors would close the same descriptor.
UploadLogWriter::UploadLogWriter(UploadLogWriter&& other) noexcept : file_(other.file_) { other.file_ = -1; }

UploadLogWriter::~UploadLogWriter() {
  if (file_ >= 0) ::close(file_);
}

Status UploadLogWriter::append(const UploadLogLine& line) {
  const std::string text = uploadLogJson(line) + "\n";
  const ssize_t written = ::write(file_, text.data(), text.size());
  // A write that took only part of the line counts as failed too.
  if (written != static_cast<ssize_t>(text.size())) {
    return {ResultCode::Failed, std::string("cannot add to the upload log: ") + std::strerror(errno)};
  }
  return {};
}

// Reduces the reader's result to file name and run id.
std::map<std::string, std::string> keptRuns(const std::filesystem::path& folder) {
  std::map<std::string, std::string> runs;
  for (const auto& [file, run] : readUploadLog(folder).runOfFile) runs.emplace(file, run.runId);
  return runs;
}

}  // namespace manyfold
