// The page's HTML (every text escaped) and its events as JSON.
#include "class/teacher_page.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "report/report_text.h"

namespace manyfold {

namespace {

using Json = nlohmann::json;

// Whole milliseconds since 1970, the unit of JavaScript's Date; a fraction is cut off.
long long epochMs(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// A time that is not set becomes null rather than a missing key, so every lesson has the same
// fields.
Json timeJson(const std::optional<std::chrono::system_clock::time_point>& time) {
  return time ? Json(epochMs(*time)) : Json(nullptr);
}

// One lesson as the page's tile gets it, always in full: a changed lesson is sent whole, not field
// by field. The login, the section and the saved name pass through utf8Text; a broken byte in
// another text is left to the replacement in roomEvent's dump.
Json lessonJson(const LiveLesson& lesson) {
  const LiveFacts& facts = lesson.facts;
  // "lastKey" is never earlier than "started": with a start at 1000 and no key yet it is 1000,
  // with a key noted at 900 it is still 1000, and with one at 1500 it is 1500. The page can so
  // count idle time from this one field.
  return {{"id", lesson.id},
          {"login", utf8Text(lesson.login)},
          {"section", utf8Text(lesson.section)},
          {"address", lesson.address},
          {"item", lesson.item},
          {"score", lesson.score},
          {"tries", lesson.triesOnItem},
          {"wrongOnItem", lesson.wrongOnItem},
          {"wrongInRow", lesson.wrongInRow},
          {"state", std::string(liveStateName(lesson.judgement.state))},
          {"reason", lesson.judgement.reason},
          {"closed", facts.closed},
          {"started", epochMs(facts.started)},
          {"signedIn", timeJson(lesson.signedIn)},
          {"lastKey", epochMs(std::max(facts.lastKey.value_or(facts.started), facts.started))},
          {"lastHeard", epochMs(facts.lastHeard)},
          {"stopAsked", timeJson(facts.stopAsked)},
          {"stopped", timeJson(facts.stopped)},
          {"saved", timeJson(facts.saved)},
          {"savedName", utf8Text(lesson.savedName)},
          {"otherMachines", lesson.otherMachines}};
}

// The three texts go into the HTML as they are, without escaping, so they must stay constants of
// the program that hold no markup. No choice is marked as checked here: the room's settings reach
// the page with the events.
std::string radio(const RoomSetting& setting, std::string_view value, std::string_view words) {
  return "<label><input type=\"radio\" name=\"" + std::string(setting.name) + "\" value=\"" + std::string(value) +
         "\"> " + std::string(words) + "</label>\n";
}

// Each room setting as a row of choices: unset ("as each machine has it") first.
std::string settingsForm() {
  // The legends and the words go by position: entry N belongs to kRoomSettings[N], and a word to
  // the value at the same place in that setting. A new or moved setting needs both tables changed
  // with it; a fifth one would read past their end.
  static constexpr std::array<std::string_view, 4> kLegends = {"Speech", "The marker", "The slowest speed", "Motion"};
  static constexpr std::array<std::array<std::string_view, 3>, 4> kWords = {{
      {"off", "after each answer", "before and after"},
      {"walks by itself", "moved by hand", ""},
      {"slow as usual", "extra slow", ""},
      {"full", "reduced (no flashing)", ""},
  }};
  std::string form = "<form id=\"settings\">\n";
  for (std::size_t index = 0; index < kRoomSettings.size(); ++index) {
    const RoomSetting& setting = kRoomSettings[index];
    // The empty value stands for a setting the room leaves alone, and comes first in every row.
    form += "<fieldset><legend>" + std::string(kLegends[index]) + "</legend>\n" +
            radio(setting, "", "as each machine has it");
    // A setting with fewer values than the array holds is filled up with empty ones, so the first
    // empty value ends the row. In the first setting the value at index 1 is shown as "after each
    // answer".
    for (std::size_t value = 0; value < setting.values.size() && !setting.values[value].empty(); ++value) {
      form += radio(setting, setting.values[value], kWords[index][value]);
    }
    form += "</fieldset>\n";
  }
  return form + "</form>\n";
}

}  // namespace

// Nothing here allows inline code, so a script block, a style block or a style attribute added to
// teacherPage would be blocked by the browser; such things belong in page.js and page.css. The
// event stream and the report's frame fall under default-src 'self'.
const char* const kTeacherPagePolicy =
    "default-src 'self'; base-uri 'none'; form-action 'none'; object-src 'none'; frame-ancestors 'none'";
// Unlike the page's own policy, this one must let the same origin frame it, or the "Class report"
// tab would stay blank. Inline styles and data: images are allowed because default-src 'none'
// would otherwise block them.
const char* const kReportFramePolicy =
    "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; img-src data:; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'self'";

// Builds the fixed frame of the page: the folder and the students' address are the only values
// filled in, and lessons, figures, notices and marks arrive later through roomEvent. So the counts
// start at 0, the alarm and tomorrow's lesson start hidden, and the stop button starts disabled.
std::string teacherPage(const std::string& folderName, const std::vector<std::string>& studentAddresses) {
  // The heading shows only the last part of the path, while the full path goes into its tooltip;
  // for /srv/school/7b the title says 7b. Both are escaped, as a folder's name may hold & or <.
  const std::string folder = htmlText(std::filesystem::path(folderName).filename().string());
  // Without an address yet, the page is still made, with the place for it left empty.
  const std::string address = studentAddresses.empty() ? std::string{} : htmlText(studentAddresses.front());
  // The links are relative to /teacher without a slash at its end: "teacher/page.css" leads to
  // /teacher/page.css, but from /teacher/ it would lead to /teacher/teacher/page.css. The ids tie
  // the parts together: aria-controls and aria-labelledby name ids of this same text, so a renamed
  // one has to change in each place.
  std::string page =
      "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"referrer\" content=\"no-referrer\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<link rel=\"icon\" href=\"teacher/student-qr.svg\">\n<title>Manyfold class: " +
      folder + "</title>\n<link rel=\"stylesheet\" href=\"teacher/page.css\">\n</head>\n<body>\n<header>\n" +
      "<h1>Manyfold class <span class=\"folder\" title=\"" + htmlText(folderName) + "\">" + folder + "</span></h1>\n" +
      "<p class=\"join\">Students open <strong class=\"address\">" + address + "</strong></p>\n" +
      "<button id=\"show-qr\" type=\"button\">QR code</button>\n"
      "<p id=\"status\" class=\"status\" role=\"status\">Connecting…</p>\n"
      "<button id=\"stop-all\" class=\"stop\" type=\"button\" disabled>Stop every lesson</button>\n</header>\n"
      "<p id=\"folder-missing\" class=\"alarm\" role=\"alert\" hidden>The class folder is not there: files cannot "
      "be saved until it is back (a USB stick unplugged, a share dropped?). The pages keep them and send them "
      "again.</p>\n"
      "<section id=\"tomorrow\" aria-labelledby=\"tomorrow-title\" hidden><h2 id=\"tomorrow-title\">Tomorrow's "
      "lesson:</h2> <ul id=\"tomorrow-lines\"></ul></section>\n"
      "<p id=\"figures\" class=\"figures\"></p>\n"
      "<nav class=\"tabs\" role=\"tablist\" aria-label=\"The class\">\n"
      "<button type=\"button\" role=\"tab\" id=\"tab-room\" aria-controls=\"room\" aria-selected=\"true\">Under way: "
      "<span id=\"count\">0</span></button>\n"
      "<button type=\"button\" role=\"tab\" id=\"tab-report\" aria-controls=\"report-panel\" aria-selected=\"false\" "
      "tabindex=\"-1\">Class report</button>\n"
      "<button type=\"button\" role=\"tab\" id=\"tab-notices\" aria-controls=\"notices-panel\" "
      "aria-selected=\"false\" tabindex=\"-1\">To look at: <span id=\"notice-count\">0</span></button>\n"
      "<button type=\"button\" role=\"tab\" id=\"tab-settings\" aria-controls=\"settings-panel\" "
      "aria-selected=\"false\" tabindex=\"-1\">Room settings</button>\n"
      "<a href=\"teacher/scores.zip\">Download every score file (zip)</a>\n</nav>\n<main>\n"
      "<section id=\"room\" role=\"tabpanel\" aria-labelledby=\"tab-room\">\n<ol id=\"tiles\" class=\"tiles\" "
      "aria-label=\"The students, by login\"></ol>\n"
      "<p id=\"none\">No lesson is under way. Each page that opens the students' address shows here.</p>\n"
      "</section>\n"
      "<section id=\"report-panel\" role=\"tabpanel\" aria-labelledby=\"tab-report\" hidden>"
      "<iframe id=\"report\" title=\"Class report\"></iframe></section>\n"
      "<section id=\"notices-panel\" role=\"tabpanel\" aria-labelledby=\"tab-notices\" hidden>\n"
      "<ul id=\"notices\"></ul>\n<p id=\"notices-none\">Nothing so far.</p>\n</section>\n"
      "<section id=\"settings-panel\" role=\"tabpanel\" aria-labelledby=\"tab-settings\" hidden>\n"
      "<p class=\"hint\">For every lesson page of this room, as if its address had them: a page takes them when it "
      "opens the lesson, and when it starts again after the lesson's end.</p>\n" +
      settingsForm() +
      "<p id=\"settings-saved\" class=\"hint\" role=\"status\"></p>\n</section>\n</main>\n"
      "<dialog id=\"qr-dialog\" aria-labelledby=\"qr-title\"><h2 id=\"qr-title\">Students open</h2>"
      "<img src=\"teacher/student-qr.svg\" alt=\"QR code of the students' address\">\n"
      "<p class=\"address\">" +
      address +
      "</p><div class=\"buttons\"><button id=\"qr-close\" type=\"button\">Close</button></div></dialog>\n"
      "<dialog id=\"stop-dialog\" aria-labelledby=\"stop-question\"><p id=\"stop-question\"></p>"
      "<div class=\"buttons\"><button id=\"stop-cancel\" type=\"button\">Cancel</button>"
      "<button id=\"stop-confirm\" class=\"stop\" type=\"button\">Stop</button></div></dialog>\n"
      "<script src=\"teacher/page.js\"></script>\n</body>\n</html>\n";
  return page;
}

// Turns an event into the text of the stream. A key that is left out means "as before", so a part
// that is present but empty has to be written: an empty list of notices clears them, while a
// missing one leaves them.
std::string roomEvent(const RoomEvent& event) {
  Json update = {{"now", event.nowMs}};
  if (event.lessons.everything) update["everything"] = true;
  // A full event carries its list even when no lesson is under way, so that the page gets an empty
  // array and can drop the tiles it still shows. A later event without changed lessons leaves the
  // key out.
  if (event.lessons.everything || !event.lessons.lessons.empty()) {
    Json lessons = Json::array();
    for (const LiveLesson& lesson : event.lessons.lessons) lessons.push_back(lessonJson(lesson));
    update["lessons"] = std::move(lessons);
  }
  if (!event.lessons.gone.empty()) update["gone"] = event.lessons.gone;
  // Sent as text, since a JavaScript number is exact only up to 2^53 and the version is an
  // unsigned long long.
  if (event.report) update["report"] = std::to_string(*event.report);
  if (event.figures) update["figures"] = *event.figures;
  if (event.tomorrow) update["tomorrow"] = *event.tomorrow;
  if (event.notices) update["notices"] = *event.notices;
  if (event.marks) {
    Json marks = Json::array();
    for (const StudentMark& mark : *event.marks) {
      marks.push_back({{"login", utf8Text(mark.login)}, {"section", utf8Text(mark.section)}, {"why", mark.why}});
    }
    update["marks"] = std::move(marks);
  }
  if (event.folderThere) update["folderThere"] = *event.folderThere;
  // Parsed again so that the settings lie in the event as an object and not as a string of JSON
  // inside JSON.
  if (event.settings) update["settings"] = Json::parse(roomSettingsJson(*event.settings));
  if (event.sections) {
    Json sections = Json::object();
    // Only sections with a name of their own are listed, under the section's fixed name; when none
    // has one, the page gets an empty object.
    for (std::size_t index = 0; index < kClassSections.size(); ++index) {
      if (!event.sections->names[index].empty()) {
        sections[std::string(kClassSections[index])] = utf8Text(event.sections->names[index]);
      }
    }
    update["sections"] = std::move(sections);
  }
  // The dump has to be one line, because a line break would end the data field: -1 asks for no
  // indentation, and breaks inside texts are written as \n. The empty line at the end closes the
  // event. Bytes that are not UTF-8 are replaced instead of making dump throw. RoomEvents puts its
  // retry line straight before this text, so it must begin with a field.
  return "event: room\ndata: " + update.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n\n";
}

}  // namespace manyfold
