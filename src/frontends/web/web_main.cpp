// The browser build's program: the lesson on the page, its score files kept by the page (and downloaded, or
// sent to the class server that served the page), its progress notes, the save when the tab closes (and the
// lesson resumed from it at the next load), the accommodations of the page's settings, what the teacher's
// menu's endings mean on a page, and whether it speaks (`?speech=`, as the setting of the program; anything
// else is off). "1" shows a notice with a button to start again;
// "2" opens the program menu's address when the page was given one (`?menu=`); otherwise the teacher's menu
// says there is none, and the notice follows. `?clock=` stops the wall clock at a given time, for tests on this machine
// that compare score files.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "frontends/web/browser_folder.h"
#include "frontends/web/page_rules.h"
#include "frontends/web/web_device.h"
#include "lesson/lesson.h"
#include "lesson/resume.h"
#include "lesson/speech_mode.h"
#include "lesson/stop_sequence.h"
#include "platform/system_clock.h"
#include "run/run_lesson.h"
#include "seams/error_report.h"
#include "seams/fixed_clock.h"
#include "seams/program_finder.h"

// clang-format off
// The page's setting of that name (its address's parameter, or the room's), or the empty text (a string the
// caller frees).
EM_JS(char*, pageParameter, (const char* name), {
  return allocateUTF8(Module.page.setting(UTF8ToString(name)));
});
EM_JS(void, tellPageSpeechWanted, (), { Module.page.wantSpeech(); });
// The kept file of a lesson to resume and its speed (page_resume.js), taken once: the bytes (which the caller
// frees), their count and the dwell count; none when there is no lesson to resume.
EM_JS(char*, takePageLessonToResume, (int* byteCount, int* dwellCount), {
  const lesson = Module.pageResume.take();
  if (lesson === null) return 0;
  const bytes = _malloc(Math.max(lesson.text.length, 1));
  for (let index = 0; index < lesson.text.length; ++index) HEAPU8[bytes + index] = lesson.text.charCodeAt(index);
  HEAP32[byteCount >> 2] = lesson.text.length;
  HEAP32[dwellCount >> 2] = lesson.dwellCount;
  return bytes;
});
EM_JS(void, tellPageLessonResumed, (), { Module.pageResume.resumed(); });
// Just before the closing save: the speed when the lesson can be resumed from it, else 0.
EM_JS(void, tellPageClosingSaveResumes, (int dwellCount), { Module.pageResume.closingSaveResumes(dwellCount); });
// Shows the notice over the screen and resolves when the teacher presses its button.
EM_ASYNC_JS(void, showEndingUntilStartAgain, (const char* notice), {
  await Module.page.showEnding(UTF8ToString(notice));
});
EM_JS(char*, pageHostName, (), { return allocateUTF8(location.hostname); });
EM_JS(void, tellPageItemEnded, (const char* login, const char* section, int item, double score), {
  Module.page.lessonProgress(UTF8ToString(login), UTF8ToString(section), item, score);
});
// `history` is a JSON object of the answer's counts and recent past (the login and section go apart, as texts).
EM_JS(void, tellPageAnswered, (const char* login, const char* section, const char* history), {
  Module.page.lessonAnswered(UTF8ToString(login), UTF8ToString(section), JSON.parse(UTF8ToString(history)));
});
EM_JS(void, tellPageLessonEnded, (), { Module.page.lessonEnded(); });
EM_JS(void, tellPageLessonStarted, (), { Module.page.lessonStarted(); });
// Resolves once a class server that served the page has said what its room's settings are now (at once for a
// page that no class server served, and after a short while at most).
EM_ASYNC_JS(void, waitForTheRoomsSettings, (), { await Module.pageRoom.freshSettings(); });
// The page keeps `save` (0: none) and, when the tab closes or reloads, calls manyfoldSaveBeforeClosing with it.
EM_JS(void, givePageClosingSave, (void* save), { Module.page.closingSave(save); });
EM_JS(void, openPageAddress, (const char* address), { location.assign(UTF8ToString(address)); });
// clang-format on

namespace {

constexpr const char* kLessonEnded = "The lesson has ended.";

// The program menu of a page: the address it was given, if any. Without one, the teacher's menu says so on
// the screen before the lesson ends.
class PageProgramMenu : public manyfold::ProgramFinder {
 public:
  explicit PageProgramMenu(std::optional<std::string> address) : address_(std::move(address)) {}
  manyfold::FoundProgram find(const std::string& /*name*/) override {
    if (!address_) return {"", "there is no program menu in the browser"};
    return {*address_, ""};
  }

 private:
  std::optional<std::string> address_;
};

// The lesson's progress notes, passed on to the page, which sends them to a class server if one served it.
class PageProgress : public manyfold::LessonProgress {
 public:
  void lessonStarted() override { tellPageLessonStarted(); }
  void itemEnded(const std::string& loginName, const std::string& classSection, int item, long long score) override {
    tellPageItemEnded(loginName.c_str(), classSection.c_str(), item, static_cast<double>(score));
  }
  void answered(const manyfold::AnswerNote& note) override {
    tellPageAnswered(note.loginName.c_str(), note.classSection.c_str(), historyJson(note).c_str());
  }
  void lessonStopped() override { tellPageLessonEnded(); }

 private:
  // Numbers only, so the JSON is written without a library.
  static std::string historyJson(const manyfold::AnswerNote& note) {
    std::string items;
    for (const manyfold::ItemTries& item : note.recentItems) {
      items += (items.empty() ? "[" : ",[") + std::to_string(item.item) + "," + std::to_string(item.fresh) + "," +
               std::to_string(item.repeated) + "," + std::to_string(item.all) + "]";
    }
    std::string answers;
    for (const manyfold::RecentAnswer& answer : note.recentAnswers) {
      answers += (answers.empty() ? "[" : ",[") + std::to_string(answer.thoughtMs) + (answer.right ? ",1]" : ",0]");
    }
    return "{\"item\":" + std::to_string(note.item) + ",\"score\":" + std::to_string(note.score) +
           ",\"tries\":" + std::to_string(note.triesOnItem) + ",\"wrongInRow\":" + std::to_string(note.wrongInRow) +
           ",\"recentItems\":[" + items + "],\"recentAnswers\":[" + answers + "]}";
  }
};

// A failure's report goes to the browser's console. Written with stdio, not a stream: the streams' start-up
// alone would delay the lesson's first frame on a slow machine.
class ConsoleErrorReport : public manyfold::ErrorReport {
 public:
  void report(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
};

using ClosingSave = std::function<void()>;

// While a lesson runs, the page holds the save that closing the tab makes; the lesson waits at a polling
// point whenever the page can run, so the state it saves is whole.
class ClosingSaveOnPage {
 public:
  explicit ClosingSaveOnPage(ClosingSave save) : save_(std::move(save)) { givePageClosingSave(&save_); }
  ~ClosingSaveOnPage() { givePageClosingSave(nullptr); }
  ClosingSaveOnPage(const ClosingSaveOnPage&) = delete;
  ClosingSaveOnPage& operator=(const ClosingSaveOnPage&) = delete;

 private:
  ClosingSave save_;
};

// A string the page made, as a std::string.
std::string taken(char* text) {
  std::string copy = text;
  std::free(text);
  return copy;
}

// The still clock's time, for a page from this machine only.
std::optional<manyfold::LocalTime> pageStillTime() {
  if (!manyfold::servedFromThisMachine(taken(pageHostName()))) return std::nullopt;
  return manyfold::stillClockTime(taken(pageParameter("clock")));
}

// Someone has signed in, and the lesson as it stands is not in a score file yet.
bool lessonUnsaved(const manyfold::LessonState& state) {
  return state.roster.studentCount > 0 && !state.savedSinceStop;
}

manyfold::Accommodations accommodationsOfPage() {
  return manyfold::pageAccommodations(taken(pageParameter("marker")), taken(pageParameter("extra-slow")),
                                      taken(pageParameter("motion")));
}

// The lesson that the page's last closing save left to resume, if the page kept one and it is whole.
std::optional<manyfold::LessonState> lessonToResume() {
  int byteCount = 0;
  int dwellCount = 0;
  char* bytes = takePageLessonToResume(&byteCount, &dwellCount);
  if (bytes == nullptr) return std::nullopt;
  manyfold::ReadResult<manyfold::LessonState> resumed =
      manyfold::resumedLessonState(std::string_view(bytes, static_cast<std::size_t>(byteCount)), dwellCount);
  std::free(bytes);
  if (!resumed.value) std::fprintf(stderr, "manyfold: the lesson is started afresh: %s\n", resumed.problem.c_str());
  return std::move(resumed.value);
}

// A closing save in the middle of a lesson tells the page the speed it can be resumed at.
void saveBeforeLeaving(manyfold::Lesson& lesson) {
  if (!lessonUnsaved(lesson.state)) return;
  const bool resumable = manyfold::canResume(lesson.state, lesson.screen.teacherKeyState());
  tellPageClosingSaveResumes(resumable ? lesson.state.dwellCount : 0);
  manyfold::saveBeforeClosing(lesson);
}

// `resumed`: the state of a lesson interrupted at the page's last load, which goes on where it was.
manyfold::LessonEnd runOneLesson(manyfold::WallClock& clock, manyfold::ScoreFolder& folder,
                                 manyfold::ProgramFinder& programs, manyfold::SpeechMode speech,
                                 std::optional<manyfold::LessonState> resumed) {
  manyfold::WebDevice device;
  manyfold::ScreenServices screen(device);
  ConsoleErrorReport errors;
  manyfold::Lesson lesson{screen, clock, folder, programs, errors, {}};
  lesson.speech = speech;
  lesson.accommodations = accommodationsOfPage();
  PageProgress progress;
  lesson.progress = &progress;
  device.askBeforeLeavingWhile([&lesson] { return lessonUnsaved(lesson.state); });
  const ClosingSaveOnPage closingSave([&lesson] { saveBeforeLeaving(lesson); });
  if (!resumed) return manyfold::runLesson(lesson);
  lesson.state = std::move(*resumed);
  tellPageLessonResumed();
  return manyfold::runLesson(lesson, manyfold::Stage::Resume);
}

// The page's speech setting as it stands when a lesson starts (the room's may have changed since the last).
manyfold::SpeechMode speechSetting() {
  waitForTheRoomsSettings();
  const manyfold::SpeechMode speech =
      manyfold::speechModeNamed(taken(pageParameter("speech"))).value_or(manyfold::SpeechMode::Off);
  if (speech != manyfold::SpeechMode::Off) tellPageSpeechWanted();
  return speech;
}

}  // namespace

// The page calls this from its handler of the tab's closing, while the lesson sleeps.
extern "C" EMSCRIPTEN_KEEPALIVE void manyfoldSaveBeforeClosing(void* save) {
  if (save != nullptr) (*static_cast<ClosingSave*>(save))();
}

int main() {
  const std::optional<std::string> programMenu = manyfold::programMenuAddress(taken(pageParameter("menu")));
  const std::optional<manyfold::LocalTime> stillTime = pageStillTime();
  manyfold::SystemClock systemClock;
  manyfold::FixedClock stillClock;
  if (stillTime) stillClock.time = *stillTime;
  manyfold::WallClock& clock = stillTime ? static_cast<manyfold::WallClock&>(stillClock) : systemClock;
  manyfold::BrowserFolder folder;
  PageProgramMenu programs(programMenu);
  std::optional<manyfold::LessonState> resumed = lessonToResume();
  while (true) {
    if (runOneLesson(clock, folder, programs, speechSetting(), std::exchange(resumed, std::nullopt)) ==
        manyfold::LessonEnd::ProgramMenu) {
      openPageAddress(programMenu->c_str());
      return 0;
    }
    showEndingUntilStartAgain(kLessonEnded);
  }
}
