// The log read line by line, in bounded pieces, so that a long log is never held whole. Each line is checked
// field by field against the form the class server writes; one that does not fit is counted and passed over.
#include "report/upload_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <optional>

namespace manyfold {

namespace {

constexpr std::size_t kRunIdLength = 32;
constexpr std::string_view kUtcForm = "0000-00-00T00:00:00Z";  // each 0 a digit

bool isUtcTime(std::string_view text) {
  if (text.size() != kUtcForm.size()) return false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[at])) != 0;
    if (kUtcForm[at] == '0' ? !digit : text[at] != kUtcForm[at]) return false;
  }
  return true;
}

bool isRunId(std::string_view text) {
  return text.empty() ||
         (text.size() == kRunIdLength && text.find_first_not_of("0123456789abcdef") == std::string::npos);
}

// A file's name as the server stores it: a score file's name in the folder or in earlier/, nothing else.
bool isStoredName(std::string_view name) {
  if (name.starts_with("earlier/")) name.remove_prefix(8);
  return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

std::optional<std::string> textField(const nlohmann::json& line, const char* name) {
  const auto found = line.find(name);
  if (found == line.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// One stored upload, as a line of the log says it.
struct StoredUpload {
  std::string time;
  std::string address;
  std::string runId;
  std::string runSeen;
  std::string file;
  std::string earlier;
  std::string loginName;
  std::string classSection;
};

// The line's stored upload; none for a refusal, and none for a line that is not the server's.
std::optional<StoredUpload> storedUpload(std::string_view text, bool& readable) {
  readable = false;
  const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
  if (!line.is_object()) return std::nullopt;
  const auto status = line.find("status");
  if (status == line.end() || !status->is_number_integer()) return std::nullopt;
  StoredUpload upload;
  const std::optional<std::string> time = textField(line, "time");
  const std::optional<std::string> address = textField(line, "address");
  const std::optional<std::string> run = textField(line, "run");
  const std::optional<std::string> file = textField(line, "file");
  if (!time || !isUtcTime(*time) || !address || !run || !isRunId(*run) || !file || !isStoredName(*file)) {
    return std::nullopt;
  }
  upload.earlier = textField(line, "earlier").value_or("");
  if (!upload.earlier.empty() && (!upload.earlier.starts_with("earlier/") || !isStoredName(upload.earlier))) {
    return std::nullopt;
  }
  readable = true;
  if (status->get<long long>() != 200) return std::nullopt;
  upload.time = *time;
  upload.address = *address;
  upload.runId = *run;
  upload.runSeen = textField(line, "runSeen").value_or("");
  if (!isUtcTime(upload.runSeen)) upload.runSeen = upload.time;
  upload.file = *file;
  upload.loginName = textField(line, "login").value_or("");
  upload.classSection = textField(line, "section").value_or("");
  return upload;
}

// Follows the runs through the lines, oldest first.
class RunTracker {
 public:
  void line(std::string_view text) {
    if (text.size() > kUploadLogLineLimit) {
      ++passedOver_;
      return;
    }
    bool readable = false;
    const std::optional<StoredUpload> upload = storedUpload(text, readable);
    if (!readable) ++passedOver_;
    if (upload) store(*upload);
  }

  UploadLog finish() {
    UploadLog log;
    log.linesPassedOver = passedOver_;
    for (const auto& [file, key] : runAt_) log.runOfFile.emplace(file, runs_.at(key));
    return log;
  }

 private:
  void store(const StoredUpload& upload) {
    // A page that sent no run id makes a run of its own for each file.
    const std::string key = upload.runId.empty() ? "file " + upload.file : upload.runId;
    if (!upload.earlier.empty()) {
      const auto moved = runAt_.find(upload.file);
      if (moved != runAt_.end()) runAt_[upload.earlier] = moved->second;
    }
    auto [run, fresh] = runs_.try_emplace(key);
    LessonRun& known = run->second;
    if (fresh) {
      known = {upload.runId, upload.address, upload.runSeen, upload.time, upload.loginName, upload.classSection};
    } else {
      known.firstSeen = std::min(known.firstSeen, upload.runSeen);
      known.lastUpload = std::max(known.lastUpload, upload.time);
    }
    runAt_[upload.file] = key;
  }

  std::map<std::string, LessonRun> runs_;
  std::map<std::string, std::string> runAt_;
  int passedOver_ = 0;
};

}  // namespace

bool overlapInTime(const LessonRun& first, const LessonRun& second) {
  return first.firstSeen <= second.lastUpload && second.firstSeen <= first.lastUpload;
}

UploadLog parseUploadLog(std::string_view text) {
  RunTracker tracker;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) tracker.line(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return tracker.finish();
}

UploadLog readUploadLog(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kUploadLogName;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return {};
  RunTracker tracker;
  std::string pending;
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    pending.append(buffer.data(), static_cast<std::size_t>(count));
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string_view line(pending.data() + start, end - start);
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (!line.empty()) tracker.line(line);
    }
    pending.erase(0, start);
    // A line without an end this long is not one of the server's: its rest is passed over too.
    if (pending.size() > kUploadLogLineLimit) pending = std::string(kUploadLogLineLimit + 1, ' ');
  }
  ::close(descriptor);
  if (!pending.empty()) tracker.line(pending);
  return tracker.finish();
}

}  // namespace manyfold
