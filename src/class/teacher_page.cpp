// The page's HTML, its script (EventSource; every text set through textContent, never as HTML) and
// the events it listens to.
#include "class/teacher_page.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "report/report_text.h"

namespace manyfold {

const char* const kTeacherPagePolicy =
    "default-src 'self'; base-uri 'none'; form-action 'none'; object-src 'none'; frame-ancestors 'none'";
const char* const kReportFramePolicy =
    "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; img-src data:; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'self'";

const char* const kTeacherStyle = R"(body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 0; color: #111; }
header { display: flex; gap: 2em; align-items: center; padding: 1em 2em; background: #0a2540; color: #fff; }
header h1 { font-size: 1.6em; margin: 0 0 .3em; }
header p { margin: .2em 0; }
.address { font-size: 2.2em; font-weight: bold; letter-spacing: .02em; }
header img { width: 11em; height: 11em; background: #fff; }
main { padding: 0 2em 2em; }
h2 { font-size: 1.2em; margin: 1.2em 0 .4em; }
table { border-collapse: collapse; min-width: 40em; }
th, td { border-bottom: 1px solid #bbb; padding: .25em .6em; text-align: left; }
th { background: #e8e8e8; }
td.number { text-align: right; font-variant-numeric: tabular-nums; }
tr.stuck td { background: #ffe9b3; }
tr.marked td { background: #ffd6d6; }
tr.marked td.mark { color: #900; font-weight: bold; }
#report { width: 100%; height: 70em; border: 1px solid #bbb; }
#folder-missing { background: #c00; color: #fff; padding: .6em 1em; font-weight: bold; }
#notices li { margin: .2em 0; }
.status { color: #555; }
)";

const char* const kTeacherScript =
    R"(// The teacher's page: the lessons under way and the report, kept up to date by the server's events.
"use strict";
(() => {
  const rows = document.getElementById("under-way-rows");
  const none = document.getElementById("under-way-none");
  const count = document.getElementById("under-way-count");
  const status = document.getElementById("status");
  const report = document.getElementById("report");
  const folderMissing = document.getElementById("folder-missing");
  const notices = document.getElementById("notices");
  const noticesNone = document.getElementById("notices-none");
  const stuckSeconds = 120;
  let folderVersion = null;

  const ago = (seconds) => seconds < 60 ? seconds + " s" : Math.floor(seconds / 60) + " min " + (seconds % 60) + " s";
  const cell = (text, numeric) => {
    const td = document.createElement("td");
    td.textContent = String(text);
    if (numeric) td.className = "number";
    return td;
  };
  // A marked student's row says why: "two machines at once", "from another machine" (see "To look at").
  const showUnderWay = (lessons, marked) => {
    const marks = new Map(marked.map((mark) => [mark.login + "\n" + mark.section, mark.why]));
    const fresh = lessons.map((lesson) => {
      const tr = document.createElement("tr");
      const why = marks.get(lesson.login + "\n" + lesson.section);
      if (lesson.seconds >= stuckSeconds) tr.className = "stuck";
      if (why !== undefined) tr.className = "marked";
      const mark = cell(why === undefined ? "" : "Look at: " + why);
      mark.className = "mark";
      tr.append(cell(lesson.login), cell(lesson.section), cell(lesson.item + 1, true), cell(lesson.score, true),
                cell(ago(lesson.seconds), true), mark);
      return tr;
    });
    rows.replaceChildren(...fresh);
    none.hidden = lessons.length > 0;
    count.textContent = String(lessons.length);
  };
  const showNotices = (lines) => {
    notices.replaceChildren(...lines.map((line) => {
      const li = document.createElement("li");
      li.textContent = line;
      return li;
    }));
    noticesNone.hidden = lines.length > 0;
  };
  const events = new EventSource("teacher/events");
  events.addEventListener("class", (event) => {
    const update = JSON.parse(event.data);
    showUnderWay(update.underWay, update.marked);
    showNotices(update.notices);
    folderMissing.hidden = update.folderThere;
    if (folderVersion !== update.folder) {
      if (folderVersion !== null) report.src = "teacher/report?v=" + encodeURIComponent(update.folder);
      folderVersion = update.folder;
    }
    status.textContent = "Live: updated " + new Date().toLocaleTimeString();
  });
  events.onerror = () => {
    status.textContent = events.readyState === EventSource.CLOSED
      ? "The class server does not take this page any more: open the teacher's address it printed."
      : "The class server does not answer; trying again...";
  };
})();
)";

std::string teacherPage(const std::string& folderName, const std::vector<std::string>& studentAddresses) {
  std::string page =
      "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"referrer\" content=\"no-referrer\">\n<link rel=\"icon\" href=\"teacher/student-qr.svg\">\n"
      "<title>Manyfold class: " +
      htmlText(folderName) +
      "</title>\n<link rel=\"stylesheet\" href=\"teacher/page.css\">\n</head>\n<body>\n<header>\n<div>\n"
      "<h1>Manyfold class</h1>\n<p>Students open:</p>\n";
  for (const std::string& address : studentAddresses) page += "<p class=\"address\">" + htmlText(address) + "</p>\n";
  page += "<p>Class folder: " + htmlText(folderName) +
          "</p>\n</div>\n<img src=\"teacher/student-qr.svg\" alt=\"QR code of the student address\">\n</header>\n"
          "<main>\n<p id=\"folder-missing\" hidden>The class folder is not there: files cannot be saved until it "
          "is back (a USB stick unplugged, a share dropped?). The pages keep them and send them again.</p>\n"
          "<p id=\"status\" class=\"status\">Connecting...</p>\n"
          "<h2>Under way now: <span id=\"under-way-count\">0</span></h2>\n"
          "<table>\n<thead><tr><th>Login name</th><th>Section</th><th>On item</th><th>Score</th>"
          "<th>Since the last answer</th><th></th></tr></thead>\n<tbody id=\"under-way-rows\"></tbody>\n</table>\n"
          "<p id=\"under-way-none\">No lesson is under way.</p>\n"
          "<h2>To look at</h2>\n<ul id=\"notices\"></ul>\n<p id=\"notices-none\">Nothing so far.</p>\n"
          "<h2>Score files</h2>\n<p><a href=\"teacher/scores.zip\" download=\"scores.zip\">Download every score "
          "file (zip)</a></p>\n"
          "<h2>Class report</h2>\n<iframe id=\"report\" title=\"Class report\" src=\"teacher/report\"></iframe>\n"
          "</main>\n<script src=\"teacher/page.js\"></script>\n</body>\n</html>\n";
  return page;
}

std::string classEvent(const ClassView& view) {
  nlohmann::json lessons = nlohmann::json::array();
  for (const LessonUnderWay& lesson : view.underWay) {
    lessons.push_back({{"login", lesson.login},
                       {"section", lesson.section},
                       {"item", lesson.item},
                       {"score", lesson.score},
                       {"seconds", std::chrono::duration_cast<std::chrono::seconds>(lesson.sinceLastAnswer).count()}});
  }
  nlohmann::json marked = nlohmann::json::array();
  for (const StudentMark& mark : view.marked) {
    marked.push_back({{"login", mark.login}, {"section", mark.section}, {"why", mark.why}});
  }
  const nlohmann::json update = {{"folder", std::to_string(view.folderVersion)},
                                 {"folderThere", view.folderThere},
                                 {"underWay", lessons},
                                 {"notices", view.notices},
                                 {"marked", marked}};
  return "event: class\ndata: " + update.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + "\n\n";
}

}  // namespace manyfold
