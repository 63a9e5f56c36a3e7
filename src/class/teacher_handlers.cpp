// The teacher's routes, each behind the key, and the event feed: an event with the whole room at once, then
// one with what changed whenever anything did, and a short one every few seconds so the page knows the
// server is there (the transport asks again every second and at every change).
#include "class/teacher_handlers.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>

#include "class/access_key.h"
#include "class/http_status.h"
#include "class/qr_code.h"
#include "class/score_archive.h"
#include "report/html_page.h"
#include "report/report_text.h"

namespace manyfold {

namespace {

using namespace http_status;
using Clock = std::chrono::system_clock;
// The longest a stream stays silent: once this much time has passed since the last event, next()
// sends one even when nothing has changed.
constexpr auto kQuietEventInterval = std::chrono::seconds(5);
constexpr auto kJudgeInterval = std::chrono::seconds(1);

long long epochMs(Clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// One feed per open stream: it remembers what its own browser was last sent, so two teacher's
// pages never share a state, and a page that connects again starts with a full event. It keeps a
// reference to the handlers, which must therefore outlive every stream.
class RoomEvents : public EventFeed {
 public:
  explicit RoomEvents(const TeacherHandlers& teacher) : teacher_(teacher) {}

  std::optional<std::string> next() override {
    const auto now = Clock::now();
    ClassRoom& room = teacher_.room();
    // The board is judged before its changes are read, so that a fresh judgement goes out in this
    // same event. After a judging at 10.0 s, a call at 10.4 s skips it and one at 11.0 s does it
    // again. lastJudged_ starts at the clock's epoch, so the first call judges at once.
    if (now - lastJudged_ >= kJudgeInterval) {
      room.board().refresh(now);
      lastJudged_ = now;
    }
    RoomEvent event;
    event.nowMs = epochMs(now);
    // Asks for what changed since the version this stream last sent; a new stream has sent none
    // and starts from 0, with everything set by hand below, so that even an empty room counts as a
    // full list.
    event.lessons = room.board().changesSince(sent_ ? lessonsSent_ : 0);
    if (!sent_) event.lessons.everything = true;
    // Both helpers read sent_ to tell the first event from the later ones, so they must run before
    // it is set below.
    takeReport(event);
    takeRoom(event, room);
    // Every part of the event that can change has to be named here: a part left out would wait for
    // another change or for the quiet interval before it reached the page.
    const bool quiet = sent_ && !event.lessons.everything && event.lessons.lessons.empty() &&
                       event.lessons.gone.empty() && !event.report && !event.notices && !event.marks &&
                       !event.folderThere && !event.settings;
    // An empty string means nothing to send this time. By now the takers have noted no new values,
    // since a quiet event carries none, so leaving here loses no change.
    if (quiet && now - lastSent_ < kQuietEventInterval) return std::string{};
    const bool first = !sent_;
    sent_ = true;
    lastSent_ = now;
    // The version comes from the changes just taken, not from a second look at the board, so a
    // lesson that changes in between is still picked up by the next call.
    lessonsSent_ = event.lessons.version;
    // The first event tells the browser to come back a second after the stream breaks (a restart).
    return first ? "retry: 1000\n" + roomEvent(event) : roomEvent(event);
  }

 private:
  // Fills the report's parts by version alone: the figures and tomorrow's lines travel together
  // whenever the version moves, without being compared. The names of the sections go out in the
  // first event and are not sent again.
  void takeReport(RoomEvent& event) {
    ReportKeeper::Summary summary = teacher_.report().summary();
    if (sent_ && summary.version == reportSent_) return;
    event.report = summary.version;
    event.figures = std::move(summary.figures);
    event.tomorrow = std::move(summary.tomorrow);
    if (!sent_) event.sections = teacher_.report().sectionNames();
    reportSent_ = summary.version;
  }

  void takeRoom(RoomEvent& event, ClassRoom& room) {
    std::vector<std::string> notices = room.notices();
    // The chained assignment moves the new list into noticesSent_ and then copies it into the
    // event, so what is remembered and what is sent are the same. The marks, the folder and the
    // settings below follow the same pattern.
    if (!sent_ || notices != noticesSent_) event.notices = noticesSent_ = std::move(notices);
    std::vector<StudentMark> marks = room.marks();
    if (!sent_ || marks != marksSent_) event.marks = marksSent_ = std::move(marks);
    const bool there = room.folderThere();
    if (!sent_ || there != folderThereSent_) event.folderThere = folderThereSent_ = there;
    RoomSettings settings = room.settings();
    if (!sent_ || settings != settingsSent_) event.settings = settingsSent_ = std::move(settings);
  }

  const TeacherHandlers& teacher_;
  // While this is false every part is sent whatever the remembered values below hold, so their
  // starting values never hide a first state from the page.
  bool sent_ = false;
  Clock::time_point lastSent_;
  Clock::time_point lastJudged_;
  unsigned long long lessonsSent_ = 0;
  unsigned long long reportSent_ = 0;
  std::vector<std::string> noticesSent_;
  std::vector<StudentMark> marksSent_;
  bool folderThereSent_ = true;
  RoomSettings settingsSent_;
};

HttpResponse withType(std::string body, const char* type) { return HttpResponse::text(kOk, std::move(body), type); }

HttpResponse json(const std::string& body) { return HttpResponse::text(kOk, body, "application/json"); }

}  // namespace

TeacherHandlers::TeacherHandlers(std::string key, ClassRoom& room, ReportKeeper& report)
    : key_(std::move(key)), room_(room), report_(report) {}

// The QR code is drawn from the first address before the list is moved away, and outside the lock.
// The lock then covers two moves, so that answer() sees an address and a code that belong
// together.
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

// The cookie is SameSite=Strict, and a change is taken only as JSON, which no form of another site can send
// without the browser asking this server first; a browser that says where the request comes from must say
// it comes from this page.
std::optional<HttpResponse> TeacherHandlers::refusedChange(const HttpRequest& request) const {
  if (!holdsKey(request)) return HttpResponse::error(kForbidden, "a change of the room needs the teacher's key");
  // A prefix is compared, so "application/json; charset=utf-8" passes too.
  if (!request.header("Content-Type").starts_with("application/json")) {
    return HttpResponse::error(kUnsupportedType, "send the change as application/json");
  }
  const std::string site = request.header("Sec-Fetch-Site");
  // A request without this header goes on, as from a tool that is no browser; "cross-site",
  // "same-site" and "none" are all refused.
  if (!site.empty() && site != "same-origin") {
    return HttpResponse::error(kForbidden, "a change of the room comes only from the teacher's page");
  }
  return std::nullopt;
}

HttpResponse TeacherHandlers::stop(const HttpRequest& request) {
  if (auto refused = refusedChange(request)) return *refused;
  // With exceptions turned off, a body that is not JSON becomes a discarded value, which is no
  // object; it falls through both branches to the 400 answer.
  const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  const auto now = Clock::now();
  int reached = 0;
  // A lookup by key is made only in an object; for anything else the end iterator stands in, and
  // the test below fails.
  const auto all = body.is_object() ? body.find("all") : body.end();
  // "all" wins when it is true, even beside a "lesson"; {"all": false, "lesson": "x"} still stops
  // the one lesson. Only the stop of the whole room leaves a notice.
  if (all != body.end() && all->is_boolean() && all->get<bool>()) {
    reached = room_.board().askAllToStop(now);
    room_.notice("the teacher stopped every lesson (" + std::to_string(reached) + ")", now);
  } else if (body.is_object() && body.contains("lesson") && body["lesson"].is_string()) {
    reached = room_.board().askToStop(body["lesson"].get<std::string>(), now);
  } else {
    return HttpResponse::error(kBadRequest, "a stop is {\"lesson\": ID} or {\"all\": true}");
  }
  return json(nlohmann::json{{"reached", reached}}.dump());
}

HttpResponse TeacherHandlers::settings(const HttpRequest& request) {
  if (auto refused = refusedChange(request)) return *refused;
  Result<RoomSettings> settings = readRoomSettings(request.body);
  // The settings are read and checked as a whole before the room is touched, so a refused body
  // changes nothing.
  if (!settings) return HttpResponse::error(kBadRequest, settings.message());
  room_.setSettings(*settings);
  // Answers with the settings as they were read, not with the text that was sent.
  return json(roomSettingsJson(*settings));
}

// The class page of the report, made again only for a change it has not been made for; its students' names
// lead to their own pages.
HttpResponse TeacherHandlers::reportPage(const HttpRequest& /*request*/) {
  report_.catchUp();
  // The version is read before the page is written. If the report moves on in between, the page is
  // newer than the version noted for it, and the next request merely writes it again; the other
  // order could keep an old page under a new version.
  const unsigned long long version = report_.summary().version;
  // Held while the page is written, so that requests arriving together wait and share one page
  // instead of each making it.
  std::unique_lock lock(reportPageGuard_);
  if (reportPageVersion_ != version || reportPage_.empty()) {
    report_.withReport([this](const ClassReport& report) {
      std::ostringstream page;
      writeHtmlPage(page, report, {"report.js", "student?id="});
      reportPage_ = std::move(page).str();
    });
    reportPageVersion_ = version;
  }
  // The page is copied into the response under the lock, since another request may replace
  // reportPage_ as soon as it is released.
  HttpResponse response = withType(reportPage_, "text/html; charset=utf-8");
  lock.unlock();
  response.setHeader("Content-Security-Policy", kReportFramePolicy);
  return response;
}

// One student's printable page, made when asked for: by the report's page id (?id=), or by the student's
// section and login (?section=OPA&login=NAME, the teacher's tiles).
HttpResponse TeacherHandlers::studentPage(const HttpRequest& request) {
  const std::string id = request.queryValue("id");
  const std::string section = request.queryValue("section");
  const std::string login = request.queryValue("login");
  report_.catchUp();
  std::optional<std::string> page;
  report_.withReport([&](const ClassReport& report) {
    // The id is tried first; the loop below then looks by section and login only if that found
    // nobody, and stops matching at the first student it finds.
    const Student* student = id.empty() ? nullptr : studentWithPageId(report, id);
    for (const Student& one : report.students) {
      // The report's texts go through utf8Text before the comparison because the events send a
      // lesson's login and section in that form, and the page asks with what it was sent.
      if (student == nullptr && !login.empty() && utf8Text(one.latest.loginName) == login &&
          utf8Text(one.latest.classSection) == section) {
        student = &one;
      }
    }
    // The pointer leads into the report, so the page is written inside this callback; leaving
    // early keeps `page` empty, which becomes the 404 below.
    if (student == nullptr) return;
    std::ostringstream written;
    writeStudentPage(written, report, *student);
    page = std::move(written).str();
  });
  if (!page) return HttpResponse::error(kNotFound, "there is no such student in the class folder");
  HttpResponse response = withType(std::move(*page), "text/html; charset=utf-8");
  response.setHeader("Content-Security-Policy", kReportFramePolicy);
  return response;
}

HttpResponse TeacherHandlers::answer(const HttpRequest& request) {
  if (!holdsKey(request)) {
    return HttpResponse::error(kForbidden, "the teacher's page needs the teacher's address, with its key");
  }
  const std::string& path = request.path;
  // Both values are copied under one lock, then the lock is released, so that building a page or a
  // zip never holds up setStudentAddresses.
  std::unique_lock addresses(addressesGuard_);
  const std::vector<std::string> studentAddresses = studentAddresses_;
  const std::string studentQrSvg = studentQrSvg_;
  addresses.unlock();
  HttpResponse response;
  // This case must stand before the plain "/teacher" one, or the key would stay in the address
  // bar. Under the other paths a key in the query lets the request in but sets no cookie.
  if (path == "/teacher" && !request.queryValue("key").empty()) {
    response.status = kSeeOther;
    // The cookie takes key_ itself, not the text of the query. Its path covers /teacher and the
    // addresses below it, so the browser does not send it with the students' pages.
    response.setHeader("Set-Cookie",
                       std::string(kTeacherCookie) + "=" + key_ + "; Path=/teacher; HttpOnly; SameSite=Strict");
    response.setHeader("Location", "/teacher");
  } else if (path == "/teacher") {
    response = withType(teacherPage(room_.folder().string(), studentAddresses), "text/html; charset=utf-8");
    response.setHeader("Content-Security-Policy", kTeacherPagePolicy);
  } else if (path == "/teacher/page.js") {
    response = withType(std::string(kTeacherPageScript), "text/javascript; charset=utf-8");
  } else if (path == "/teacher/page.css") {
    response = withType(std::string(kTeacherPageStyle), "text/css; charset=utf-8");
  } else if (path == "/teacher/student-qr.svg") {
    response = withType(studentQrSvg, "image/svg+xml");
    response.setHeader("Content-Security-Policy", "default-src 'none'");
  } else if (path == "/teacher/report") {
    response = reportPage(request);
  } else if (path == "/teacher/student") {
    response = studentPage(request);
  } else if (path == "/teacher/report.js") {
    response = withType(std::string(reportPageScript()), "text/javascript; charset=utf-8");
  } else if (path == "/teacher/scores.zip") {
    // The archive is made anew for each request from the files now in the folder.
    const std::optional<std::string> archive = zipArchive(classScoreFiles(room_.folder()));
    if (!archive) return HttpResponse::error(kServerError, "cannot make the zip archive");
    response = withType(*archive, "application/zip");
    response.setHeader("Content-Disposition",
                       "attachment; filename=\"" + archiveName(room_.folder(), reportDateToday()) + "\"");
  } else if (path == "/teacher/events") {
    response.setHeader("Content-Type", "text/event-stream");
    // A new feed for each connection, so its first event carries the whole room.
    response.events = std::make_shared<RoomEvents>(*this);
  } else {
    return HttpResponse::error(kNotFound, "there is nothing at this address");
  }
  // Reached by every answer built above, so that names and scores are not kept in the browser's
  // cache; the error answers return earlier.
  response.setHeader("Cache-Control", "no-store");
  return response;
}

}  // namespace manyfold
