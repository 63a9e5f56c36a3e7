// The teacher's routes, each behind the key, and the event feed: an event at once, then one whenever the
// room changed, and at least every second (the transport asks again every second and at every change).
#include "class/teacher_handlers.h"

#include <chrono>
#include <sstream>

#include "class/access_key.h"
#include "class/http_status.h"
#include "class/qr_code.h"
#include "class/score_archive.h"
#include "report/class_report.h"
#include "report/html_page.h"

namespace manyfold {

namespace {

using namespace http_status;
constexpr auto kEventInterval = std::chrono::seconds(1);

class ClassEvents : public EventFeed {
 public:
  explicit ClassEvents(const TeacherHandlers& teacher) : teacher_(teacher) {}
  std::optional<std::string> next() override {
    const auto now = std::chrono::steady_clock::now();
    const unsigned long long changes = teacher_.changes();
    if (sent_ && changes == changesSent_ && now - lastSent_ < kEventInterval) return std::string{};
    sent_ = true;
    lastSent_ = now;
    changesSent_ = changes;
    return classEvent(teacher_.view());
  }

 private:
  const TeacherHandlers& teacher_;
  bool sent_ = false;
  unsigned long long changesSent_ = 0;
  std::chrono::steady_clock::time_point lastSent_;
};

HttpResponse withType(std::string body, const char* type) { return HttpResponse::text(kOk, std::move(body), type); }

}  // namespace

TeacherHandlers::TeacherHandlers(std::string key, ClassRoom& room) : key_(std::move(key)), room_(room) {}

void TeacherHandlers::setStudentAddresses(std::vector<std::string> addresses) {
  std::string svg;
  if (const auto modules = qrModules(addresses.empty() ? std::string{} : addresses.front())) svg = svgQr(*modules);
  const std::scoped_lock lock(addressesGuard_);
  studentAddresses_ = std::move(addresses);
  studentQrSvg_ = std::move(svg);
}

bool TeacherHandlers::holdsKey(const HttpRequest& request) const {
  return keysMatch(key_, request.cookie(kTeacherCookie)) || keysMatch(key_, request.queryValue("key"));
}

ClassView TeacherHandlers::view() const {
  return {std::hash<std::string>{}(folderSignature(room_.folder())), room_.folderThere(),
          room_.board().underWay(ProgressBoard::Clock::now()), room_.notices(), room_.marks()};
}

HttpResponse TeacherHandlers::answer(const HttpRequest& request) {
  if (!holdsKey(request)) {
    return HttpResponse::error(kForbidden, "the teacher's page needs the teacher's address, with its key");
  }
  const std::string& path = request.path;
  std::unique_lock addresses(addressesGuard_);
  const std::vector<std::string> studentAddresses = studentAddresses_;
  const std::string studentQrSvg = studentQrSvg_;
  addresses.unlock();
  HttpResponse response;
  if (path == "/teacher" && !request.queryValue("key").empty()) {
    response.status = kSeeOther;
    response.setHeader("Set-Cookie",
                       std::string(kTeacherCookie) + "=" + key_ + "; Path=/teacher; HttpOnly; SameSite=Strict");
    response.setHeader("Location", "/teacher");
  } else if (path == "/teacher") {
    response = withType(teacherPage(room_.folder().string(), studentAddresses), "text/html; charset=utf-8");
    response.setHeader("Content-Security-Policy", kTeacherPagePolicy);
  } else if (path == "/teacher/page.js") {
    response = withType(kTeacherScript, "text/javascript; charset=utf-8");
  } else if (path == "/teacher/page.css") {
    response = withType(kTeacherStyle, "text/css; charset=utf-8");
  } else if (path == "/teacher/student-qr.svg") {
    response = withType(studentQrSvg, "image/svg+xml");
    response.setHeader("Content-Security-Policy", "default-src 'none'");
  } else if (path == "/teacher/report") {
    const ReadResult<ClassReport> report =
        readClassReport(room_.folder(), room_.folder().string(), {}, reportDateToday());
    if (!report.value) return HttpResponse::error(kServerError, "cannot read the class folder: " + report.problem);
    std::ostringstream page;
    writeHtmlPage(page, *report.value, {"report.js"});
    response = withType(page.str(), "text/html; charset=utf-8");
    response.setHeader("Content-Security-Policy", kReportFramePolicy);
  } else if (path == "/teacher/report.js") {
    response = withType(std::string(reportPageScript()), "text/javascript; charset=utf-8");
  } else if (path == "/teacher/scores.zip") {
    const std::optional<std::string> archive = zipArchive(classScoreFiles(room_.folder()));
    if (!archive) return HttpResponse::error(kServerError, "cannot make the zip archive");
    response = withType(*archive, "application/zip");
    response.setHeader("Content-Disposition", "attachment; filename=\"scores.zip\"");
  } else if (path == "/teacher/events") {
    response.setHeader("Content-Type", "text/event-stream");
    response.events = std::make_shared<ClassEvents>(*this);
  } else {
    return HttpResponse::error(kNotFound, "there is nothing at this address");
  }
  response.setHeader("Cache-Control", "no-store");
  return response;
}

}  // namespace manyfold
