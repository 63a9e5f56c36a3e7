// The students' routes. An upload's status says what the client does next (scorefile/upload_protocol.h):
// refused for good (413, 415, 422), or sent again later (429, 500, 507).
#include "class/student_handlers.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "class/http_status.h"
#include "scorefile/same_run.h"
#include "scorefile/upload_protocol.h"

namespace manyfold {

namespace {

using namespace http_status;
constexpr std::string_view kFolderNotThere = "the class folder is not there";

// A folder that take finds missing shares the status of a full one, the same that scores gives
// when its own folder check fails. Failed, and any code not listed, falls to the server error.
int uploadStatus(ResultCode code) {
  switch (code) {
    case ResultCode::Refused: return kUnprocessable;
    case ResultCode::TooLarge: return kTooLarge;
    case ResultCode::Busy: return kTooManyRequests;
    case ResultCode::NoSpace:
    case ResultCode::NotThere: return kCannotSave;
    default: return kServerError;
  }
}

}  // namespace

// A malformed id counts as none, so it does not get the upload refused; the file is then taken as
// one of an unknown run.
std::string requestRun(const HttpRequest& request) {
  std::string run = request.header(kRunHeader);
  return isRunId(run) ? run : std::string{};
}

// The objects are held by reference and must outlive the handlers. `announce` is called without a
// check, so it must hold a function.
StudentHandlers::StudentHandlers(const WebSite& site, ClassRoom& room, ScoreIntake& intake, UploadLogWriter& log,
                                 ReportKeeper& report, std::function<void()> announce)
    : site_(site), room_(room), intake_(intake), log_(log), report_(report), announce_(std::move(announce)) {}

HttpResponse StudentHandlers::siteFile(const HttpRequest& request) const {
  const SiteFile* file = site_.find(request.path);
  if (file == nullptr) return HttpResponse::error(kNotFound, "there is nothing at this address");
  HttpResponse response;
  // The browser may keep its copy but must ask again before each use, which is what brings the
  // If-None-Match below. These headers are set before that test so that a 304 carries them too.
  response.setHeader("Cache-Control", "no-cache");
  response.setHeader("ETag", file->etag);
  response.setHeader("Vary", "Accept-Encoding");
  if (file->name == "index.html") response.setHeader("Content-Security-Policy", site_.pagePolicy);
  // The header must equal the tag exactly; in any other form, such as a list of tags, the whole
  // file is sent.
  if (request.header("If-None-Match") == file->etag) {
    response.status = kNotModified;
    return response;
  }
  response.setHeader("Content-Type", file->contentType);
  // An empty `gzipped` means there is no compressed form, and the plain bytes go out whatever the
  // browser accepts.
  if (!file->gzipped.empty() && acceptsGzip(request.header("Accept-Encoding"))) {
    response.setHeader("Content-Encoding", "gzip");
    response.fixedBody = file->gzipped;
  } else {
    response.fixedBody = file->plain;
  }
  return response;
}

HttpResponse StudentHandlers::classInfo(const HttpRequest& /*request*/) const {
  // The settings are spliced in as finished JSON, not as a string:
  // {"classServer":1,"room":{"marker":"by-hand"}}.
  return HttpResponse::text(kOk, R"({"classServer":1,"room":)" + roomSettingsJson(room_.settings()) + "}",
                            "application/json");
}

// The checks that need no parsing come first, and each failure leaves through refuse, so it is
// logged too. One `now` serves the limit, the log, the board and the report, so their times for an
// upload agree.
HttpResponse StudentHandlers::scores(const HttpRequest& request) {
  const auto now = ClassRoom::Clock::now();
  UploadLogLine line;
  line.time = now;
  line.address = request.clientAddress;
  line.run = requestRun(request);
  const std::string type = request.header("Content-Type");
  // A request without a type is accepted, and the prefix test lets parameters after the type pass.
  if (!type.empty() && !type.starts_with("application/octet-stream")) {
    return refuse(line, request.body, kUnsupportedType, "send the score file's bytes as application/octet-stream");
  }
  if (Status admitted = room_.admitUpload(line.address, now); !admitted.ok()) {
    return refuse(line, request.body, kTooManyRequests, admitted.message());
  }
  if (!room_.folderThere()) return refuse(line, request.body, kCannotSave, std::string(kFolderNotThere));
  // The run is made known to the room before the intake decides, so a run whose file is then
  // refused has been heard as well. An unreadable header gives an empty login and section here.
  const UploadHead head = intake_.readHead(request.body);
  line.runSeen = room_.heardRun(line.run, line.address, head.loginName, head.classSection, now);
  const Result<SavedUpload> saved = intake_.take(request.body, line.run, line.address);
  if (!saved) {
    // Only failures that the client will retry go to the error stream; final refusals are found in
    // the upload log.
    if (uploadOutcome(uploadStatus(saved.code())) == UploadOutcome::Again) {
      std::cerr << "manyfold-class: a score file from " << line.address << " is not saved: " << saved.message() << "\n";
    }
    return refuse(line, request.body, uploadStatus(saved.code()), saved.message());
  }
  // The name comes from the intake, not from the header: it may be a numbered one or start with
  // "earlier/". `written` is not consulted, so a file sent again is answered and logged like a
  // first save.
  line.file = saved->name;
  line.login = saved->loginName;
  line.section = saved->classSection;
  line.status = kOk;
  line.earlier = saved->movedEarlier;
  log(line);
  if (!saved->movedEarlier.empty())
    room_.replacedRun({saved->loginName, saved->classSection}, saved->replacedRun, line.address);
  room_.board().fileSaved(line.run, line.address, saved->loginName, saved->classSection, saved->name, now);
  // When heardRun gave no time for the run, this upload's time stands in as the first seen.
  report_.fileUploaded(saved->name,
                       {line.run, line.address, line.runSeen.empty() ? utcText(now) : line.runSeen, utcText(now),
                        saved->loginName, saved->classSection},
                       saved->movedEarlier);
  // Announced last, when the board and the report already hold the upload.
  announce_();
  return HttpResponse::text(
      kOk, nlohmann::json{{"saved", saved->name}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
      "application/json");
}

HttpResponse StudentHandlers::progress(const HttpRequest& request) {
  // The note is parsed before anything else, so a bad one changes neither the room nor the board.
  const ReadNote read = readProgressNote(request.body);
  if (!read.note) return HttpResponse::error(kBadRequest, read.problem);
  const auto now = ClassRoom::Clock::now();
  const std::string run = requestRun(request);
  room_.heardRun(run, request.clientAddress, read.note->login, read.note->section, now);
  const bool stop = room_.board().note(*read.note, run, request.clientAddress, now);
  announce_();
  if (stop) return HttpResponse::text(kOk, R"({"stop":true})", "application/json");
  HttpResponse response;
  response.status = kNoContent;
  return response;
}

// Expects time, address and run already in `line` and fills in the rest. The header is read here
// again because some refusals come before scores has read it; what cannot be read stays empty in
// the log.
HttpResponse StudentHandlers::refuse(UploadLogLine& line, const std::string& body, int status,
                                     const std::string& reason) {
  const UploadHead head = intake_.readHead(body);
  line.file = head.fileName;
  line.login = head.loginName;
  line.section = head.classSection;
  line.status = status;
  line.reason = reason;
  log(line);
  // The teacher's page tells of a folder that is gone or cannot take the files.
  if (status == kCannotSave || status == kServerError) announce_();
  return HttpResponse::error(status, reason);
}

// A log that cannot be written is only reported on the error stream: the answer to the client
// stays as decided, since the file may already be saved.
void StudentHandlers::log(const UploadLogLine& line) {
  if (Status logged = log_.append(line); !logged.ok()) std::cerr << "manyfold-class: " << logged.message() << "\n";
}

}  // namespace manyfold
