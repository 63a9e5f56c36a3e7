#pragma once
// What a student's machine may ask for: the lesson's files, whether a class server serves it, and the
// sending of score files and progress notes. Each upload is checked against the room's limits and the class
// folder, taken by the intake, and written into the upload log, refusals included.
#include <functional>

#include "class/class_room.h"
#include "class/http_exchange.h"
#include "class/report_keeper.h"
#include "class/score_intake.h"
#include "class/upload_log.h"
#include "class/web_site.h"

namespace manyfold {

class StudentHandlers {
 public:
  StudentHandlers(const WebSite& site, ClassRoom& room, ScoreIntake& intake, UploadLogWriter& log, ReportKeeper& report,
                  std::function<void()> announce);

  // GET / and the lesson's four files: gzip when asked for, 304 for a copy the browser has.
  HttpResponse siteFile(const HttpRequest& request) const;
  // GET /api/class: that a class server serves the page, and the room's settings.
  HttpResponse classInfo(const HttpRequest& request) const;
  // POST /api/scores
  HttpResponse scores(const HttpRequest& request);
  // POST /api/progress: 204, or 200 {"stop":true} when the teacher asked the lesson to stop.
  HttpResponse progress(const HttpRequest& request);

 private:
  HttpResponse refuse(UploadLogLine& line, const std::string& body, int status, const std::string& reason);
  void log(const UploadLogLine& line);

  const WebSite& site_;
  ClassRoom& room_;
  ScoreIntake& intake_;
  UploadLogWriter& log_;
  ReportKeeper& report_;
  std::function<void()> announce_;
};

// The run id a request carries in X-Manyfold-Run, or empty when it carries none that is one.
std::string requestRun(const HttpRequest& request);

}  // namespace manyfold
