// The whole program on a keyboard driven by arbitrary bytes: keys and bursts of keys, teacher-key presses,
// stops at once and requests to close at arbitrary ticks, the steps a screen asks for (sign-in, right and
// wrong answers, menu choices, restarts, saves again), faults of the score folder switched on and off, the
// program menu there or not. Checked at every wait: time never goes back and the program never spins; a
// score moves by at most one point at a time; once the teacher key is served nothing of the lesson's records
// changes until a fresh start; every score file written has 101 lines ended by CR LF, its header's fields at
// their zones and log lines that follow the log's grammar, and the score file reader reads it back; no
// temporary file is left behind.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "harness/lesson_script.h"
#include "lesson/lesson.h"
#include "run/run_lesson.h"
#include "scorefile/lesson_save.h"
#include "scorefile/read_score_file.h"
#include "screen/number_text.h"
#include "seams/error_report.h"
#include "seams/fixed_clock.h"
#include "seams/listed_programs.h"
#include "seams/memory_folder.h"

namespace {

using namespace manyfold;
using fuzz::check;
using fuzz::fail;
using fuzz::isTypable;

// A typed answer as the line input gives it: typable keys only, with no blank or tab in front unless it
// was typed in double quotes, which then hold no double quote.
bool couldBeTyped(std::string_view text) {
  const bool mayHaveBeenQuoted = text.find('"') == std::string_view::npos;
  if (!text.empty() && (text.front() == ' ' || text.front() == kTab) && !mayHaveBeenQuoted) return false;
  for (char character : text) {
    if (!isTypable(character)) return false;
  }
  return true;
}

// The sentence question's part of a log line: wrong tries ("typed WRONG", run together) and then the right
// one ("answer RIGHT"), cut anywhere between two appends. A typed text may hold " WRONG" itself, so every
// way of reading the line is tried.
bool sentenceTriesFollow(std::string_view rest, const std::string& answer) {
  std::vector<bool> tryStarts(rest.size() + 1, false);
  tryStarts[0] = true;
  for (std::size_t at = 0; at <= rest.size(); ++at) {
    if (!tryStarts[at]) continue;
    const std::string_view tail = rest.substr(at);
    if (tail.empty() || tail == answer + " RIGHT") return true;
    if (tail.back() == ' ' && couldBeTyped(tail.substr(0, tail.size() - 1))) return true;  // before its verdict
    for (std::size_t end = rest.find(" WRONG", at); end != std::string_view::npos; end = rest.find(" WRONG", end + 1)) {
      const std::string_view typed = rest.substr(at, end - at);
      if (typed != answer && couldBeTyped(typed)) tryStarts[end + 6] = true;
    }
  }
  return false;
}

// Why a log line breaks the log's grammar for the item of its slot, or nothing: the seed, then choices with
// verdicts that match the item's codes, then the sentence's tries; cut short anywhere between two appends.
std::optional<std::string> logLineProblem(int slot, std::string_view line, const NounItem& item) {
  if (line.empty()) return std::nullopt;
  const std::string seed = numberText(slot) + ". " + item.singular + " " + item.sentence + " ";
  if (!line.starts_with(seed)) return "it does not begin with the item's seed";
  std::string_view rest = line.substr(seed.size());
  for (const int code : {item.spellingCode, item.soundCode}) {
    for (bool answered = false; !answered;) {
      if (rest.empty()) return std::nullopt;
      if (rest.size() < 3 || rest[0] != ' ' || rest[1] < '1' || rest[1] > '4' || rest[2] != ' ') {
        return "a choice is not a position from 1 to 4";
      }
      answered = rest[1] - '0' == code;
      rest.remove_prefix(3);
      if (rest.empty()) return std::nullopt;
      if (!rest.starts_with(answered ? "RIGHT//" : "WRONG//")) return "a choice has the wrong verdict";
      rest.remove_prefix(7);
    }
  }
  if (!sentenceTriesFollow(rest, item.answer)) return "the sentence's tries do not read as tries";
  return std::nullopt;
}

// The first multiple of 14 above `count`: where the next field of a header starts.
std::size_t nextZone(std::size_t count) { return (count / 14 + 1) * 14; }

bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool twoDigitsIn(std::string_view text, int lowest, int highest) {
  if (text.size() != 2 || !isDigits(text)) return false;
  const int value = (text[0] - '0') * 10 + (text[1] - '0');
  return value >= lowest && value <= highest;
}

// The header of a file saved from this roster: the name, the date at 14, the time at 28, the names at 42
// and the scores after them, each save's groups once.
std::optional<std::string> headerProblem(const std::string& header, const std::string& name, const Roster& roster) {
  if (header.compare(0, name.size(), name) != 0) return "the file name is not at column 0";
  if (header.find_first_not_of(' ', name.size()) != nextZone(name.size())) return "the date is not at column 14";
  const std::string date = header.substr(14, 10);
  if (date.size() != 10 || date[2] != '-' || date[5] != '-' || !twoDigitsIn(date.substr(0, 2), 1, 12) ||
      !twoDigitsIn(date.substr(3, 2), 1, 31) || !isDigits(date.substr(6, 4))) {
    return "the date is not MM-DD-YYYY";
  }
  if (header.compare(24, 4, "    ") != 0) return "the time is not at column 28";
  const std::string time = header.substr(28, 8);
  if (time.size() != 8 || time[2] != ':' || time[5] != ':' || !twoDigitsIn(time.substr(0, 2), 0, 23) ||
      !twoDigitsIn(time.substr(3, 2), 0, 59) || !twoDigitsIn(time.substr(6, 2), 0, 59)) {
    return "the time is not HH:MM:SS";
  }
  if (header.compare(36, 6, "      ") != 0) return "the names are not at column 42";
  std::string names;
  std::string scores;
  for (int number = 1; number <= roster.studentCount; ++number) {
    const StudentEntry& entry = roster.entry(number);
    names += entry.loginName + entry.classSection;
    scores += "OVERALL SCORES FOR " + entry.loginName + ": " + numberText(entry.score);
  }
  for (std::size_t saves = 0; 42 + saves * names.size() <= header.size(); ++saves) {
    std::string expected = header.substr(0, 42);
    for (std::size_t save = 0; save < saves; ++save) expected += names;
    expected.resize(nextZone(expected.size()), ' ');
    expected += std::string(40, ' ');
    for (std::size_t save = 0; save < saves; ++save) expected += scores;
    if (expected == header) return std::nullopt;
    if (names.empty() && scores.empty()) break;
  }
  return "the names and scores are not the roster's, once for each save";
}

std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Whether `name` is the lesson's usual name in the form every disk takes, or a later name of its series
// while every name before it holds another file.
bool namedFromRoster(const std::string& name, const std::string& usual,
                     const std::map<std::string, std::string>& files) {
  const std::string safe = safeFileName(usual);
  for (int number = 1;; ++number) {
    const std::string inSeries = nameInSeries(safe, number);
    if (name == inSeries) return true;
    if (!files.contains(inSeries)) return false;
  }
}

// A score file just saved from the lesson as it stands, into a folder that now holds `files`.
void checkScoreFile(const std::string& name, const std::string& bytes, const LessonState& state,
                    const std::map<std::string, std::string>& files) {
  const std::string problemIn = "the score file \"" + name + "\": ";
  const StudentEntry& first = state.roster.entry(1);
  const std::string section =
      first.classSection.empty() ? "" : first.classSection.substr(first.classSection.size() - 1);
  // The header names the lesson by its usual name; the folder holds it under that name's safe form.
  const std::string usual = section + first.loginName.substr(0, 6) + ".KVX";
  check(namedFromRoster(name, usual, files), problemIn + "not named from the roster");
  const std::vector<std::string> lines = linesOf(bytes);
  check(lines.size() == 101, problemIn + std::to_string(lines.size()) + " lines");
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos || line.ends_with("<no CR LF>")) {
      fail(problemIn + "a line not ended by CR LF");
    }
  }
  if (auto problem = headerProblem(lines[0], usual, state.roster)) fail(problemIn + *problem + ": " + lines[0]);
  std::size_t itemsReached = 0;
  for (int slot = 1; slot <= kBankSlots; ++slot) {
    const std::string& line = lines[static_cast<std::size_t>(slot)];
    itemsReached += line.empty() ? 0 : 1;
    if (line != state.itemLog.line(slot)) fail(problemIn + "line " + std::to_string(slot + 1) + " is not the log's");
    if (auto problem = logLineProblem(slot, line, state.bank.slot(slot))) {
      fail(problemIn + "line " + std::to_string(slot + 1) + ": " + *problem + ": [" + line + "]");
    }
  }
  const ReadResult<ScoreFileRecords> read = parseScoreFile(bytes, state.bank);
  if (!read.value) fail(problemIn + "the reader refuses it: " + read.problem);
  if (read.value->items.size() != itemsReached) fail(problemIn + "the reader finds other items");
}

// What the lesson keeps and a stop must leave alone, as text.
std::string recordsOf(const LessonState& state) {
  std::string records = std::to_string(state.currentItem) + "/" + std::to_string(state.roster.studentCount) + "\n";
  for (const StudentEntry& entry : state.roster.entries) {
    records += entry.loginName + "/" + entry.classSection + "/" + std::to_string(entry.score) + "\n";
  }
  for (int slot = 1; slot <= kBankSlots; ++slot) records += state.itemLog.line(slot) + "\n";
  return records;
}

// The bytes ran out and the program still waits: the run is over.
struct InputSpent {};

enum class Step {
  Wait,
  Key,
  Burst,
  ExtendedKey,
  TeacherKey,
  Close,
  AsTheScreenAsks,
  WrongAnswer,
  FolderFault,
  FolderMended,
  ProgramMenuChanged,
  StopAtOnce,
};

// The keyboard: at each wait it checks the program, then takes the next step from the bytes.
class FuzzKeyboard : public Device {
 public:
  FuzzKeyboard(FuzzedDataProvider& input, MemoryFolder& folder, ListedPrograms& programs)
      : input_(input), folder_(folder), programs_(programs) {}

  void watch(const Lesson& lesson) { lesson_ = &lesson; }

  void present(const VirtualScreen& screen) override { screen_ = &screen; }
  Ticks now() override { return now_; }
  void ringBell() override {}

  std::vector<InputEvent> waitForInput(Ticks deadline) override {
    checkProgram(deadline);
    std::vector<InputEvent> events = nextEvents(deadline);
    spinningWaits_ = events.empty() && now_ == lastWaitTick_ ? spinningWaits_ + 1 : 0;
    lastWaitTick_ = now_;
    check(spinningWaits_ < 64, "the program waits again and again while no time passes and nothing comes");
    return events;
  }

  // The checks that hold at every wait, and once more when the program has ended.
  void checkFiles() {
    for (const auto& [name, bytes] : folder_.files) {
      if (!name.ends_with(".KVX")) fail("a temporary file was left behind: " + name);
      auto& seen = seenFiles_[name];
      if (seen == bytes) continue;
      seen = bytes;
      checkScoreFile(name, bytes, lesson_->state, folder_.files);
    }
  }

 private:
  struct Pending {
    Ticks due = 0;
    std::vector<InputEvent> events;
  };

  // A step is taken where the program looks for input: a poll (its deadline is now) or a wait for a key or
  // a line; a pause only lets time pass, with what was scheduled into it.
  std::vector<InputEvent> nextEvents(Ticks deadline) {
    while (true) {
      if (pending_) return deliverPending(deadline);
      if (markerGoal_) return towardsMarkerGoal(deadline);
      if (deadline != kNoDeadline && deadline > now_) return passTime(deadline);
      if (input_.remaining_bytes() == 0) return endOfInput();
      takeStep();
      if (!pending_ && !markerGoal_) return passTime(deadline);
    }
  }

  void checkProgram(Ticks deadline) {
    check(deadline == kNoDeadline || deadline >= 0, "a deadline before the start");
    if (!lesson_) return;
    checkFiles();
    checkScore();
    checkStopKeepsRecords();
  }

  // One point at a time; back to 0 when the spelling question finds a negative score or a fresh start.
  void checkScore() {
    const long long score = lesson_->state.roster.entry(1).score;
    const bool fresh = lesson_->state.roster.studentCount == 0;
    if ((score - lastScore_ > 1 || lastScore_ - score > 1) && !(score == 0 && (lastScore_ < 0 || fresh))) {
      fail("the score went from " + std::to_string(lastScore_) + " to " + std::to_string(score));
    }
    lastScore_ = score;
  }

  // From the teacher key's serving (or the end of the bank) to the next start-up, the lesson gets no key.
  void checkStopKeepsRecords() {
    if (lesson_->screen.teacherKeyState() != TeacherKeyState::Blocked) {
      stopRecords_.reset();
      return;
    }
    const std::string records = recordsOf(lesson_->state);
    if (!stopRecords_) stopRecords_ = records;
    check(*stopRecords_ == records, "the lesson's records changed after the stop");
  }

  std::vector<InputEvent> deliverPending(Ticks deadline) {
    if (deadline != kNoDeadline && pending_->due > deadline) return passTime(deadline);
    now_ = std::max(now_, pending_->due);
    std::vector<InputEvent> events = std::move(pending_->events);
    pending_.reset();
    return events;
  }

  std::vector<InputEvent> passTime(Ticks deadline) {
    now_ = deadline == kNoDeadline ? now_ + 1 : std::max(now_, deadline);
    return {};
  }

  // Once, the close request that a person leaving the room makes; a program that waits on after it is
  // ended here.
  std::vector<InputEvent> endOfInput() {
    if (closed_) throw InputSpent{};
    closed_ = true;
    return {InputEvent::closeRequest()};
  }

  void schedule(std::vector<InputEvent> events) {
    pending_ = Pending{now_ + input_.ConsumeIntegralInRange<Ticks>(0, 30'000), std::move(events)};
  }

  static std::vector<InputEvent> keysOf(std::string_view text) {
    std::vector<InputEvent> events;
    for (char character : text) events.push_back(InputEvent::of(characterKey(character)));
    return events;
  }

  void takeStep() {
    switch (static_cast<Step>(input_.ConsumeIntegralInRange(0, 15) % 12)) {
      case Step::Wait: break;
      case Step::Key: schedule({InputEvent::of(characterKey(input_.ConsumeIntegral<char>()))}); break;
      case Step::Burst: schedule(keysOf(input_.ConsumeRandomLengthString(40))); break;
      case Step::ExtendedKey: schedule({InputEvent::of(extendedKey(input_.ConsumeIntegral<std::uint8_t>()))}); break;
      case Step::TeacherKey: schedule({InputEvent::teacherKey()}); break;
      case Step::StopAtOnce: schedule({InputEvent::stopAtOnce()}); break;
      case Step::Close: schedule({InputEvent::closeRequest()}); break;
      case Step::AsTheScreenAsks: answerTheScreen(Answer::Right); break;
      case Step::WrongAnswer: answerTheScreen(Answer::Wrong); break;
      case Step::FolderFault: breakTheFolder(); break;
      case Step::FolderMended: mendTheFolder(); break;
      case Step::ProgramMenuChanged: changeTheProgramMenu(); break;
    }
  }

  enum class Answer { Right, Wrong };

  // What a person at the keyboard does for the screen that is up: the right thing, or a wrong answer.
  void answerTheScreen(Answer answer) {
    if (!screen_ || !lesson_) return;
    const LessonState& state = lesson_->state;
    const NounItem& item = state.bank.slot(std::max(1, state.currentItem));
    const bool right = answer == Answer::Right;
    const std::string shown = screenText(*screen_);
    const auto shows = [&shown](std::string_view text) { return shown.find(text) != std::string::npos; };
    if (script::sentencePrompt()(*screen_)) {
      schedule(keysOf((right ? item.answer : input_.ConsumeRandomLengthString(12)) + "\r"));
    } else if (showsAt(20, 1, script::kSpellingLegend)(*screen_)) {
      markerGoal_ = right ? item.spellingCode : input_.ConsumeIntegralInRange(1, 4);
    } else if (showsAt(20, 1, script::kSoundLegend)(*screen_)) {
      markerGoal_ = right ? item.soundCode : input_.ConsumeIntegralInRange(1, 4);
    } else if (shows("YOUR CHOICE: ?") || shows("AGAIN?")) {
      schedule(keysOf(std::string(1, static_cast<char>('1' + input_.ConsumeIntegralInRange(0, 4))) + "\r"));
    } else {
      schedule(keysOf(keysFor(shows, right)));
    }
  }

  // The keys that the other screens ask for.
  template <typename Shows>
  static std::string keysFor(const Shows& shows, bool right) {
    if (shows("CAPS LOCK ON")) return " ";
    if (shows("PRESS S TO START")) return "S";
    if (shows("FOR EXAMPLE: BRENAX.03")) return right ? "BRENAX.03\r" : "\r";
    if (shows("(OPA, OPB ...)")) return right ? "OPC\r" : "opc\r";
    if (shows("PRESS C TO CONTINUE.")) return "C";
    if (shows("3. FAST")) return right ? "3\r" : "9\r";
    if (shows("PRESS ANY KEY")) return " ";
    return "\r";  // the hint, the completed sentence, and any line being typed
  }

  // The marker is stopped when it stands on the goal at a poll; a goal it does not reach soon is given up.
  std::vector<InputEvent> towardsMarkerGoal(Ticks deadline) {
    const int goal = *markerGoal_;
    if (deadline == now_ && screen_ && showsAt(19, 10 * goal - 8, "XXXXX")(*screen_)) {
      markerGoal_.reset();
      markerWaits_ = 0;
      return {InputEvent::of(characterKey('k'))};
    }
    if (++markerWaits_ > 16 || deadline == kNoDeadline) {
      markerGoal_.reset();
      markerWaits_ = 0;
    }
    return passTime(deadline);
  }

  void breakTheFolder() {
    switch (input_.ConsumeIntegralInRange(0, 4)) {
      case 0:
        folder_.createFailure = manyfold::Status{manyfold::ResultCode::NotPermitted, "Read-only file system"};
        break;
      case 1: folder_.freeBytes = input_.ConsumeIntegralInRange<std::size_t>(0, 4000); break;
      case 2: folder_.flushFailure = manyfold::Status{manyfold::ResultCode::Failed, "Input/output error"}; break;
      case 3: folder_.renameFailure = manyfold::Status{manyfold::ResultCode::Failed, "Is a directory"}; break;
      case 4: folder_.folderFlushFailure = manyfold::Status{manyfold::ResultCode::Failed, "Input/output error"}; break;
    }
  }

  void mendTheFolder() {
    folder_.createFailure.reset();
    folder_.freeBytes.reset();
    folder_.flushFailure.reset();
    folder_.renameFailure.reset();
    folder_.folderFlushFailure.reset();
  }

  void changeTheProgramMenu() {
    if (programs_.files.empty()) {
      programs_.files[kProgramMenuName] = "/usr/bin/VORNEXA";
    } else {
      programs_.files.clear();
    }
  }

  FuzzedDataProvider& input_;
  MemoryFolder& folder_;
  ListedPrograms& programs_;
  const Lesson* lesson_ = nullptr;
  const VirtualScreen* screen_ = nullptr;
  Ticks now_ = 0;
  Ticks lastWaitTick_ = -1;
  int spinningWaits_ = 0;
  std::optional<Pending> pending_;
  std::optional<int> markerGoal_;
  int markerWaits_ = 0;
  bool closed_ = false;
  long long lastScore_ = 0;
  std::optional<std::string> stopRecords_;
  std::map<std::string, std::string> seenFiles_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  FixedClock clock;
  using namespace std::chrono;
  clock.time = LocalTime{local_days{1990y / January / 1} + milliseconds(input.ConsumeIntegralInRange<std::int64_t>(
                                                               0, std::int64_t{100} * 366 * 24 * 3600 * 1000))};
  MemoryFolder folder;
  ListedPrograms programs{{{kProgramMenuName, "/usr/bin/VORNEXA"}}};
  FuzzKeyboard keyboard(input, folder, programs);
  ScreenServices screen(keyboard);
  std::ostringstream errors;
  StreamErrorReport errorReport{errors};
  Lesson lesson{screen, clock, folder, programs, errorReport, {}};
  keyboard.watch(lesson);
  try {
    runLesson(lesson);
  } catch (const InputSpent&) {
  }
  keyboard.checkFiles();
  std::istringstream reports(errors.str());
  for (std::string line; std::getline(reports, line);) {
    check(line.starts_with("manyfold: "), "a report that does not name the program: " + line);
  }
  return 0;
}
