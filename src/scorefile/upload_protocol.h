#pragma once
// What the class server's answer to an upload tells the client that sent it, and the bounds of what a client
// sends: one table for the server, the native sender and the page (page_files.js is held against it by a
// test). Only 200 with {"saved": NAME} confirms; a status marked Never says this file will never be taken;
// every other status, a timeout and a dropped connection say: send it again later.
#include <array>
#include <chrono>
#include <cstddef>
#include <string_view>

#include "scorefile/read_score_file.h"

namespace manyfold {

enum class UploadOutcome {
  Confirmed,  // the file is safe in the class folder (only with {"saved": NAME} in the answer)
  Never,      // this file will never be taken: kept by the client with the reason, not sent again
  Again,      // not delivered: sent again later
};

struct UploadStatus {
  int status;
  UploadOutcome outcome;
  std::string_view meaning;  // for the documentation and the tests
};

inline constexpr std::array<UploadStatus, 11> kUploadStatuses{{
    {200, UploadOutcome::Confirmed, "saved; the answer {\"saved\": NAME} names the file in the class folder"},
    {400, UploadOutcome::Never, "a request the server cannot read as one (an older server: not a score file)"},
    {408, UploadOutcome::Again, "the request did not arrive in time"},
    {413, UploadOutcome::Never, "larger than a score file can be"},
    {415, UploadOutcome::Never, "not sent as application/octet-stream"},
    {422, UploadOutcome::Never, "not a score file, or one that no lesson writes (its lines, its header, its student)"},
    {429, UploadOutcome::Again, "too many uploads from this machine, or earlier runs of this student, for now"},
    {431, UploadOutcome::Again, "the request's header is too large"},
    {500, UploadOutcome::Again, "the server failed"},
    {503, UploadOutcome::Again, "the server is stopping"},
    {507, UploadOutcome::Again, "the class folder cannot take the file now (full, or not there)"},
}};

// The outcome a client takes from a status; a status not in the table is not delivered, as a 5xx is.
constexpr UploadOutcome uploadOutcome(int status) {
  for (const UploadStatus& entry : kUploadStatuses) {
    if (entry.status == status) return entry.outcome;
  }
  return UploadOutcome::Again;
}

// The body bounds of what a client sends. A score file's is the readers' own bound (kScoreFileByteLimit,
// 1 MiB).
inline constexpr std::size_t kUploadByteLimit = kScoreFileByteLimit;
inline constexpr std::size_t kProgressNoteByteLimit = 4096;

// A lesson under way sends a progress note at least this often (page_room.js, the native ProgressSender), so
// that a class server started again knows it within that time.
inline constexpr std::chrono::seconds kProgressHeartbeat{3};

// The header that carries a run's id with every upload and progress note.
inline constexpr std::string_view kRunHeader = "X-Manyfold-Run";

}  // namespace manyfold
