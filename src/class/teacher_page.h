#pragma once
// The teacher's page: the student address and its QR code for the projector, who is doing the lesson now,
// the download of every score file, and the class report in a frame that the page's script reloads when
// the folder changes. The page's own script and styles are files of their own, so that its
// Content-Security-Policy allows nothing but its own origin.
#include <string>
#include <vector>

#include "class/class_room.h"
#include "class/progress_board.h"

namespace manyfold {

// The page's policies: the page may load only from its own origin; the report's frame runs only the
// report's own sorting script, from this origin.
extern const char* const kTeacherPagePolicy;
extern const char* const kReportFramePolicy;

// The teacher's page (its address carries no key: the key is in a cookie). Every text is escaped.
std::string teacherPage(const std::string& folderName, const std::vector<std::string>& studentAddresses);

// The page's script and its styles, served under the teacher's addresses.
extern const char* const kTeacherScript;
extern const char* const kTeacherStyle;

// What the teacher's page shows live; one more field here is one more thing the page can show.
struct ClassView {
  unsigned long long folderVersion = 0;  // changes whenever a score file does
  bool folderThere = true;
  std::vector<LessonUnderWay> underWay;
  std::vector<std::string> notices;
  std::vector<StudentMark> marked;  // shown on their rows
};

// One server-sent event ("class") with the view as JSON.
std::string classEvent(const ClassView& view);

}  // namespace manyfold
