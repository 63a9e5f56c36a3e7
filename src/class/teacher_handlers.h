#pragma once
// The teacher's addresses: opening the address with the key sets the key in a cookie (HttpOnly,
// SameSite=Strict) and leads on to /teacher without it, so that a projector never shows it; every other
// teacher's address takes the cookie (or the key in its query, for a tool). Then the page, its script and
// styles, the report's frame and each student's printable page, the zip of every score file, the QR code,
// the live event stream, and the two things the page asks of the room: a stop, and the room's settings.
#include <mutex>
#include <string>
#include <vector>

#include "class/class_room.h"
#include "class/http_exchange.h"
#include "class/report_keeper.h"
#include "class/teacher_page.h"

namespace manyfold {

inline constexpr std::string_view kTeacherCookie = "manyfold-teacher";

class TeacherHandlers {
 public:
  TeacherHandlers(std::string key, ClassRoom& room, ReportKeeper& report);

  // The addresses the students open, for the page and its QR code; known once the port is taken.
  void setStudentAddresses(std::vector<std::string> addresses);

  // Any GET under /teacher.
  HttpResponse answer(const HttpRequest& request);
  // POST /teacher/stop: {"lesson": ID} or {"all": true}.
  HttpResponse stop(const HttpRequest& request);
  // POST /teacher/settings: the room's settings, as readRoomSettings takes them.
  HttpResponse settings(const HttpRequest& request);

  ClassRoom& room() const { return room_; }
  ReportKeeper& report() const { return report_; }

 private:
  bool holdsKey(const HttpRequest& request) const;
  // A change the page asks for: the key, and a request that only the page itself can make.
  std::optional<HttpResponse> refusedChange(const HttpRequest& request) const;
  HttpResponse reportPage(const HttpRequest& request);
  HttpResponse studentPage(const HttpRequest& request);

  std::string key_;
  mutable std::mutex addressesGuard_;
  std::vector<std::string> studentAddresses_;
  std::string studentQrSvg_;
  ClassRoom& room_;
  ReportKeeper& report_;
  std::mutex reportPageGuard_;
  unsigned long long reportPageVersion_ = 0;
  std::string reportPage_;  // the report's page for reportPageVersion_
};

}  // namespace manyfold
