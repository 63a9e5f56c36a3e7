#pragma once
// The teacher's page: one screen for the room. The students' address with its QR code behind a button, the
// stops, tomorrow's lesson and the class's figures, the students as tiles, the class report, the notices
// and the room's settings. The page's script and styles are files of their own (teacher_page.js and .css,
// embedded at build time), so that its Content-Security-Policy allows nothing but its own origin; the
// server's events carry only what changed since the page last heard.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "class/class_room.h"
#include "class/live_board.h"
#include "class/room_settings.h"
#include "report/section_names.h"

namespace manyfold {

// The page's policies: the page may load only from its own origin; the report's frame runs only the
// report's own sorting script, from this origin.
extern const char* const kTeacherPagePolicy;
extern const char* const kReportFramePolicy;

// The page (its address carries no key: the key is in a cookie). Every text is escaped.
std::string teacherPage(const std::string& folderName, const std::vector<std::string>& studentAddresses);

// The page's script and styles, served under the teacher's addresses.
extern const std::string_view kTeacherPageScript;
extern const std::string_view kTeacherPageStyle;

// What one event of the teacher's stream carries: the lessons that changed (or all of them), and each other
// part only when it changed since the last event.
struct RoomEvent {
  long long nowMs = 0;  // the server's clock, for the page's "for 2 min"
  LiveChanges lessons;
  std::optional<unsigned long long> report;  // the report's version, for its tab
  std::optional<std::vector<std::string>> figures;
  std::optional<std::vector<std::string>> tomorrow;
  std::optional<std::vector<std::string>> notices;
  std::optional<std::vector<StudentMark>> marks;  // the students to look at: two machines, another machine
  std::optional<bool> folderThere;
  std::optional<RoomSettings> settings;
  std::optional<SectionNames> sections;  // the school's names of the sections, in the first event
};

// One server-sent event ("room") with the parts it carries, as JSON.
std::string roomEvent(const RoomEvent& event);

}  // namespace manyfold
