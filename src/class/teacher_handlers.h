#pragma once
// The teacher's addresses: opening the address with the key sets the key in a cookie (HttpOnly,
// SameSite=Strict) and leads on to /teacher without it, so that a projector never shows it; every other
// teacher's address takes the cookie (or the key in its query, for a tool). Then the page, its script and
// styles, the report's frame, the zip of every score file, the QR code and the live event stream.
#include <mutex>
#include <string>
#include <vector>

#include "class/class_room.h"
#include "class/http_exchange.h"
#include "class/teacher_page.h"

namespace manyfold {

inline constexpr std::string_view kTeacherCookie = "manyfold-teacher";

class TeacherHandlers {
 public:
  TeacherHandlers(std::string key, ClassRoom& room);

  // The addresses the students open, for the page and its QR code; known once the port is taken.
  void setStudentAddresses(std::vector<std::string> addresses);

  // Any GET under /teacher.
  HttpResponse answer(const HttpRequest& request);
  // What the event stream sends: the room as the page shows it now.
  ClassView view() const;
  unsigned long long changes() const { return room_.changes(); }

 private:
  bool holdsKey(const HttpRequest& request) const;

  std::string key_;
  mutable std::mutex addressesGuard_;
  std::vector<std::string> studentAddresses_;
  std::string studentQrSvg_;
  ClassRoom& room_;
};

}  // namespace manyfold
