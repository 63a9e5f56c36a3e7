// The page's HTML (every text escaped) and its events as JSON.
#include "class/teacher_page.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "messages/messages.h"
#include "report/report_text.h"

namespace manyfold {

namespace {

using Json = nlohmann::json;

long long epochMs(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

Json timeJson(const std::optional<std::chrono::system_clock::time_point>& time) {
  return time ? Json(epochMs(*time)) : Json(nullptr);
}

Json lessonJson(const LiveLesson& lesson) {
  const LiveFacts& facts = lesson.facts;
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

// Text of the page's own (UTF-8, as the catalogue gives it) escaped for HTML.
std::string escaped(std::string_view text) {
  std::string html;
  for (char character : text) {
    switch (character) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      case '\'': html += "&#39;"; break;
      default: html += character;
    }
  }
  return html;
}

// The texts the page's script says through words("..."), as its source writes them.
std::vector<std::string> scriptTexts(std::string_view script) {
  constexpr std::string_view kCall = "words(\"";
  std::vector<std::string> texts;
  for (std::size_t at = script.find(kCall); at != std::string_view::npos; at = script.find(kCall, at)) {
    std::string text;
    for (at += kCall.size(); at < script.size() && script[at] != '"'; ++at) {
      if (script[at] == '\\' && at + 1 < script.size()) ++at;
      text += script[at];
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

// The script's texts in the language of `words`, as JSON for the page's data block: a "<" is written
// \u003c, so that nothing in it can end the block.
std::string scriptWords(const MessageCatalogue& words) {
  Json table = Json::object();
  for (const std::string& text : scriptTexts(kTeacherPageScript)) {
    const std::string said = words.translated(text.c_str());
    if (said != text) table[text] = said;
  }
  std::string json;
  for (char character : table.dump(-1, ' ', false, Json::error_handler_t::replace)) {
    json += character == '<' ? std::string("\\u003c") : std::string(1, character);
  }
  return json;
}

std::string radio(const RoomSetting& setting, std::string_view value, const std::string& words) {
  return "<label><input type=\"radio\" name=\"" + std::string(setting.name) + "\" value=\"" + std::string(value) +
         "\"> " + words + "</label>\n";
}

// Each room setting as a row of choices: unset ("as each machine has it") first.
std::string settingsForm(const MessageCatalogue& words) {
  static constexpr std::array<const char*, 4> kLegends = {translatable("Speech"), translatable("The marker"),
                                                          translatable("The slowest speed"), translatable("Motion")};
  static constexpr std::array<std::array<const char*, 3>, 4> kWords = {{
      {translatable("off"), translatable("after each answer"), translatable("before and after")},
      {translatable("walks by itself"), translatable("moved by hand"), ""},
      {translatable("slow as usual"), translatable("extra slow"), ""},
      {translatable("full"), translatable("reduced (no flashing)"), ""},
  }};
  std::string form = "<form id=\"settings\">\n";
  for (std::size_t index = 0; index < kRoomSettings.size(); ++index) {
    const RoomSetting& setting = kRoomSettings[index];
    form += "<fieldset><legend>" + escaped(words.translated(kLegends[index])) + "</legend>\n" +
            radio(setting, "", escaped(words.translated("as each machine has it")));
    for (std::size_t value = 0; value < setting.values.size() && !setting.values[value].empty(); ++value) {
      form += radio(setting, setting.values[value], escaped(words.translated(kWords[index][value])));
    }
    form += "</fieldset>\n";
  }
  return form + "</form>\n";
}

}  // namespace

const char* const kTeacherPagePolicy =
    "default-src 'self'; base-uri 'none'; form-action 'none'; object-src 'none'; frame-ancestors 'none'";
const char* const kReportFramePolicy =
    "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; img-src data:; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'self'";

std::string teacherPage(const std::string& folderName, const std::vector<std::string>& studentAddresses,
                        const MessageCatalogue& words) {
  const std::string folder = htmlText(std::filesystem::path(folderName).filename().string());
  const std::string address = studentAddresses.empty() ? std::string{} : htmlText(studentAddresses.front());
  std::string page =
      "<!doctype html>\n<html lang=\"" + escaped(words.language()) + "\">\n<head>\n<meta charset=\"utf-8\">\n" +
      "<meta name=\"referrer\" content=\"no-referrer\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<link rel=\"icon\" href=\"teacher/student-qr.svg\">\n<title>" +
      filled(escaped(words.translated("Manyfold class: {}")), {folder}) +
      "</title>\n<link rel=\"stylesheet\" href=\"teacher/page.css\">\n</head>\n<body>\n<header>\n" + "<h1>" +
      filled(escaped(words.translated("Manyfold class {}")),
             {"<span class=\"folder\" title=\"" + htmlText(folderName) + "\">" + folder + "</span>"}) +
      "</h1>\n" + "<p class=\"join\">" +
      filled(escaped(words.translated("Students open {}")), {"<strong class=\"address\">" + address + "</strong>"}) +
      "</p>\n" + "<button id=\"show-qr\" type=\"button\">" + escaped(words.translated("QR code")) + "</button>\n" +
      "<p id=\"status\" class=\"status\" role=\"status\">" + escaped(words.translated("Connecting…")) + "</p>\n" +
      "<button id=\"stop-all\" class=\"stop\" type=\"button\" disabled>" +
      escaped(words.translated("Stop every lesson")) + "</button>\n</header>\n" +
      "<p id=\"folder-missing\" class=\"alarm\" role=\"alert\" hidden>" +
      escaped(words.translated("The class folder is not there: files cannot be saved until it is back (a USB stick "
                               "unplugged, a share dropped?). The pages keep them and send them again.")) +
      "</p>\n" + "<section id=\"tomorrow\" aria-labelledby=\"tomorrow-title\" hidden><h2 id=\"tomorrow-title\">" +
      escaped(words.translated("Tomorrow's lesson:")) + "</h2> <ul id=\"tomorrow-lines\"></ul></section>\n" +
      "<p id=\"figures\" class=\"figures\"></p>\n" + "<nav class=\"tabs\" role=\"tablist\" aria-label=\"" +
      escaped(words.translated("The class")) + "\">\n" +
      "<button type=\"button\" role=\"tab\" id=\"tab-room\" aria-controls=\"room\" aria-selected=\"true\">" +
      filled(escaped(words.translated("Under way: {}")), {"<span id=\"count\">0</span>"}) + "</button>\n" +
      "<button type=\"button\" role=\"tab\" id=\"tab-report\" aria-controls=\"report-panel\" aria-selected=\"false\" "
      "tabindex=\"-1\">" +
      escaped(words.translated("Class report")) + "</button>\n" +
      "<button type=\"button\" role=\"tab\" id=\"tab-notices\" aria-controls=\"notices-panel\" "
      "aria-selected=\"false\" tabindex=\"-1\">" +
      filled(escaped(words.translated("To look at: {}")), {"<span id=\"notice-count\">0</span>"}) + "</button>\n" +
      "<button type=\"button\" role=\"tab\" id=\"tab-settings\" aria-controls=\"settings-panel\" "
      "aria-selected=\"false\" tabindex=\"-1\">" +
      escaped(words.translated("Room settings")) + "</button>\n" + "<a href=\"teacher/scores.zip\">" +
      escaped(words.translated("Download every score file (zip)")) + "</a>\n</nav>\n<main>\n" +
      "<section id=\"room\" role=\"tabpanel\" aria-labelledby=\"tab-room\">\n<ol id=\"tiles\" class=\"tiles\" "
      "aria-label=\"" +
      escaped(words.translated("The students, by login")) + "\"></ol>\n" + "<p id=\"none\">" +
      escaped(words.translated("No lesson is under way. Each page that opens the students' address shows here.")) +
      "</p>\n</section>\n" +
      "<section id=\"report-panel\" role=\"tabpanel\" aria-labelledby=\"tab-report\" hidden>"
      "<iframe id=\"report\" title=\"" +
      escaped(words.translated("Class report")) + "\"></iframe></section>\n" +
      "<section id=\"notices-panel\" role=\"tabpanel\" aria-labelledby=\"tab-notices\" hidden>\n"
      "<ul id=\"notices\"></ul>\n<p id=\"notices-none\">" +
      escaped(words.translated("Nothing so far.")) + "</p>\n</section>\n" +
      "<section id=\"settings-panel\" role=\"tabpanel\" aria-labelledby=\"tab-settings\" hidden>\n"
      "<p class=\"hint\">" +
      escaped(words.translated("For every lesson page of this room, as if its address had them: a page takes them "
                               "when it opens the lesson, and when it starts again after the lesson's end.")) +
      "</p>\n" + settingsForm(words) +
      "<p id=\"settings-saved\" class=\"hint\" role=\"status\"></p>\n</section>\n</main>\n"
      "<dialog id=\"qr-dialog\" aria-labelledby=\"qr-title\"><h2 id=\"qr-title\">" +
      escaped(words.translated("Students open")) + "</h2>" + "<img src=\"teacher/student-qr.svg\" alt=\"" +
      escaped(words.translated("QR code of the students' address")) + "\">\n" + "<p class=\"address\">" + address +
      "</p><div class=\"buttons\"><button id=\"qr-close\" type=\"button\">" + escaped(words.translated("Close")) +
      "</button></div></dialog>\n" +
      "<dialog id=\"stop-dialog\" aria-labelledby=\"stop-question\"><p id=\"stop-question\"></p>"
      "<div class=\"buttons\"><button id=\"stop-cancel\" type=\"button\">" +
      escaped(words.translated("Cancel")) + "</button>" +
      "<button id=\"stop-confirm\" class=\"stop\" type=\"button\">" + escaped(words.translated("Stop")) +
      "</button></div></dialog>\n" + "<script type=\"application/json\" id=\"page-words\">" + scriptWords(words) +
      "</script>\n<script src=\"teacher/page.js\"></script>\n</body>\n</html>\n";
  return page;
}

std::string roomEvent(const RoomEvent& event) {
  Json update = {{"now", event.nowMs}};
  if (event.lessons.everything) update["everything"] = true;
  if (event.lessons.everything || !event.lessons.lessons.empty()) {
    Json lessons = Json::array();
    for (const LiveLesson& lesson : event.lessons.lessons) lessons.push_back(lessonJson(lesson));
    update["lessons"] = std::move(lessons);
  }
  if (!event.lessons.gone.empty()) update["gone"] = event.lessons.gone;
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
  if (event.settings) update["settings"] = Json::parse(roomSettingsJson(*event.settings));
  if (event.sections) {
    Json sections = Json::object();
    for (std::size_t index = 0; index < kClassSections.size(); ++index) {
      if (!event.sections->names[index].empty()) {
        sections[std::string(kClassSections[index])] = utf8Text(event.sections->names[index]);
      }
    }
    update["sections"] = std::move(sections);
  }
  return "event: room\ndata: " + update.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n\n";
}

}  // namespace manyfold
