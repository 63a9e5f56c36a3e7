#pragma once
// The class server's upload log (uploads.log in the class folder, a JSON object a line) read back for the
// report: which run of the lesson, from which machine and over what time, each score file of the folder
// holds now. Only what the report needs is kept; a line that cannot be read is passed over, and a missing
// or damaged log only leaves the files it does not name as they would be without it.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace manyfold {

inline constexpr std::string_view kUploadLogName = "uploads.log";
// A line longer than this is not one the class server writes.
inline constexpr std::size_t kUploadLogLineLimit = 4096;

// One run of the lesson as the class server saw it. Times are the server's UTC, "2026-12-30T14:03:22Z",
// which sort as time does.
struct LessonRun {
  std::string runId;       // 32 hex characters; empty for a page that sent none (a run of its own per file)
  std::string address;     // the machine it came from
  std::string firstSeen;   // the first time the server heard of the run
  std::string lastUpload;  // the time of its last upload
  std::string loginName;   // as the file's header named them when the server read it
  std::string classSection;
  friend bool operator==(const LessonRun&, const LessonRun&) = default;
};

// Whether two runs were under way at once: their times from first seen to last upload meet.
bool overlapInTime(const LessonRun& first, const LessonRun& second);

struct UploadLog {
  std::map<std::string, LessonRun> runOfFile;  // by the file's name in the folder, "earlier/..." included
  int linesPassedOver = 0;                     // lines that could not be read
  friend bool operator==(const UploadLog&, const UploadLog&) = default;
};

// The runs of the files as the log's lines, oldest first, leave them: each stored upload puts its run at its
// file's name, and an upload that moved the run before it into earlier/ moves that run's entry there too.
UploadLog parseUploadLog(std::string_view text);

// The folder's log, or an empty one when there is none or it cannot be read.
UploadLog readUploadLog(const std::filesystem::path& folder);

}  // namespace manyfold
