#pragma once
// The upload log: uploads.log in the class folder, one JSON line per upload and per refusal, appended by the
// class server, so that the teacher (and the report) can tell who sent what and when. It never holds the
// teacher's key. Read back at start with the report's reader (report/upload_log.h), it gives each kept
// file's run id.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "report/upload_log.h"
#include "seams/result.h"

namespace manyfold {

struct UploadLogLine {
  std::chrono::system_clock::time_point time;
  std::string address;
  std::string run;      // empty when the client sent none
  std::string runSeen;  // when the server first heard of the run since it started, as "2026-12-30T13:48:02Z"
  std::string file;     // the name stored, or that would have been
  std::string login;
  std::string section;
  int status = 0;
  std::string earlier;  // "earlier/NAME" when the upload moved a run there
  std::string reason;   // for a refusal
};

// "2026-12-30T14:03:22Z"
std::string utcText(std::chrono::system_clock::time_point time);

// The line's JSON, without its line end; empty fields other than run and status are left out.
std::string uploadLogJson(const UploadLogLine& line);

class UploadLogWriter {
 public:
  // Opens (or creates, mode 0640) DIR/uploads.log for appending; never through a link.
  static Result<UploadLogWriter> open(const std::filesystem::path& folder);
  UploadLogWriter(UploadLogWriter&& other) noexcept;
  UploadLogWriter& operator=(UploadLogWriter&&) = delete;
  UploadLogWriter(const UploadLogWriter&) = delete;
  ~UploadLogWriter();

  // Appends the line in one write, so that lines never mix.
  Status append(const UploadLogLine& line);

 private:
  explicit UploadLogWriter(int file) : file_(file) {}
  int file_ = -1;
};

// The run id of each file of the folder ("earlier/..." included) as the log's confirmed uploads leave them;
// a missing or damaged log gives what its readable lines say.
std::map<std::string, std::string> keptRuns(const std::filesystem::path& folder);

}  // namespace manyfold
