// Notes are read with nlohmann::json, each field checked for its type and bounds. The board keeps at most a
// school's worth of lessons, one per page (a page's new lesson takes the place of its last one), and forgets
// one that was silent for two hours. A note that changes nothing the teacher sees (the heartbeat of a lesson
// going on as before) changes no version, so it costs the teacher's page nothing.
#include "class/live_board.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

namespace manyfold {

namespace {

// The lengths are also spelled out in the problem text of readProgressNote, which must change with
// them.
constexpr std::size_t kLessonIdShortest = 16;
constexpr std::size_t kLessonIdLongest = 64;
constexpr std::size_t kTextLongest = 40;
constexpr long long kLastItem = 1000;
// readState and recentItems narrow values up to this bound to int, so it must stay within an int's
// range.
constexpr long long kLargestCount = 1'000'000;
// Seven days, 604,800,000 ms: the largest age a note may give for a key, a start, a sign-in or an
// answer.
constexpr long long kLongestMs = 7LL * 24 * 3600 * 1000;
constexpr std::size_t kLongestHistory = 16;
constexpr std::size_t kMostLessons = 2000;
// Removals are remembered up to this many; beyond it, forget() drops the older half and moves
// oldestKnownVersion_ up.
constexpr std::size_t kMostGoneKept = 4096;
constexpr auto kSilentTooLong = std::chrono::hours(2);

using Json = nlohmann::json;

bool isLessonId(const std::string& id) {
  if (id.size() < kLessonIdShortest || id.size() > kLessonIdLongest) return false;
  return std::all_of(id.begin(), id.end(), [](char letter) {
    return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9') ||
           letter == '_' || letter == '-';
  });
}

ReadNote problem(std::string reason) { return {std::nullopt, std::move(reason)}; }

// The field's whole number between the bounds, nothing when it is not there, or a problem.
std::optional<std::string> wholeNumber(const Json& json, const char* name, long long lowest, long long highest,
                                       std::optional<long long>& value) {
  // A missing field leaves `value` as the caller set it, while an explicit null is found and
  // refused as not a whole number.
  const auto found = json.find(name);
  if (found == json.end()) return std::nullopt;
  // The type test comes first because get() throws on a string or an object. A number written 3.0
  // is a float to the library and is refused too.
  if (!found->is_number_integer() || found->get<long long>() < lowest || found->get<long long>() > highest) {
    return "\"" + std::string(name) + "\" must be a whole number from " + std::to_string(lowest) + " to " +
           std::to_string(highest);
  }
  value = found->get<long long>();
  return std::nullopt;
}

std::optional<std::string> text(const Json& json, const char* name, std::string& value) {
  const auto found = json.find(name);
  if (found == json.end()) return std::nullopt;
  if (!found->is_string() || found->get<std::string>().size() > kTextLongest) {
    return "\"" + std::string(name) + "\" must be a text of at most 40 characters";
  }
  value = found->get<std::string>();
  return std::nullopt;
}

std::optional<std::string> flag(const Json& json, const char* name, bool& value) {
  const auto found = json.find(name);
  if (found == json.end()) return std::nullopt;
  if (!found->is_boolean()) return "\"" + std::string(name) + "\" must be true or false";
  value = found->get<bool>();
  return std::nullopt;
}

bool isCount(const Json& count, long long largest) {
  return count.is_number_integer() && count.get<long long>() >= 0 && count.get<long long>() <= largest;
}

// Items read before a bad one stay in the list. That does no harm, as readProgressNote then
// returns the reason and not the note.
std::optional<std::string> recentItems(const Json& json, std::vector<ItemTries>& items) {
  const auto found = json.find("recentItems");
  if (found == json.end()) return std::nullopt;
  const char* const reason = "\"recentItems\" must be a list of at most 16 [item, new, again, all] counts";
  if (!found->is_array() || found->size() > kLongestHistory) return reason;
  for (const Json& item : *found) {
    // The size is tested before item[0] is read, since indexing a constant array past its end is
    // undefined in this library.
    if (!item.is_array() || item.size() != 4 || !isCount(item[0], kLastItem)) return reason;
    for (std::size_t count = 1; count < 4; ++count) {
      if (!isCount(item[count], kLargestCount)) return reason;
    }
    items.push_back({item[0].get<int>(), item[1].get<int>(), item[2].get<int>(), item[3].get<int>()});
  }
  return std::nullopt;
}

std::optional<std::string> recentAnswers(const Json& json, std::vector<RecentAnswer>& answers) {
  const auto found = json.find("recentAnswers");
  if (found == json.end()) return std::nullopt;
  const char* const reason = "\"recentAnswers\" must be a list of at most 16 pairs [milliseconds, 0 or 1]";
  if (!found->is_array() || found->size() > kLongestHistory) return reason;
  for (const Json& answer : *found) {
    // The shape and both types are settled here, so the reads below can neither throw nor run past
    // the pair.
    if (!answer.is_array() || answer.size() != 2 || !answer[0].is_number_integer() || !answer[1].is_number_integer()) {
      return reason;
    }
    const long long milliseconds = answer[0].get<long long>();
    const long long right = answer[1].get<long long>();
    if (milliseconds < 0 || milliseconds > kLongestMs || (right != 0 && right != 1)) return reason;
    answers.push_back({milliseconds, right == 1});
  }
  return std::nullopt;
}

// Every reader in the list runs, left to right, before the loop looks at the first result. With
// several bad fields, the reason given is that of the first in this order: a bad "login" hides a
// bad "score".
std::optional<std::string> readState(const Json& json, ProgressNote& note) {
  std::optional<long long> item;
  std::optional<long long> score;
  std::optional<long long> tries;
  std::optional<long long> wrongInRow;
  for (const auto& problem :
       {text(json, "login", note.login), text(json, "section", note.section),
        wholeNumber(json, "item", 0, kLastItem, item), wholeNumber(json, "score", -kLargestCount, kLargestCount, score),
        wholeNumber(json, "tries", 0, kLargestCount, tries),
        wholeNumber(json, "wrongInRow", 0, kLargestCount, wrongInRow),
        wholeNumber(json, "keyAgoMs", 0, kLongestMs, note.keyAgoMs),
        wholeNumber(json, "sinceStartMs", 0, kLongestMs, note.sinceStartMs),
        wholeNumber(json, "sinceSignInMs", 0, kLongestMs, note.sinceSignInMs), recentItems(json, note.recentItems),
        recentAnswers(json, note.recentAnswers)}) {
    if (problem) return problem;
  }
  // Left-out numbers become 0. The three ages go straight into the note's optionals instead, so
  // takeState can tell a missing age from an age of 0.
  note.item = static_cast<int>(item.value_or(0));
  note.score = score.value_or(0);
  note.triesOnItem = static_cast<int>(tries.value_or(0));
  note.wrongInRow = static_cast<int>(wrongInRow.value_or(0));
  return std::nullopt;
}

// What the teacher's page shows of a lesson, for telling whether a note changed any of it. The last key
// and the last note are not in it: the page is told of them only through the states they change.
auto shown(const LiveLesson& lesson) {
  // make_tuple copies the values, which note() relies on: it takes this before changing the lesson
  // and compares afterwards. A tuple of references would follow the lesson and always compare
  // equal.
  return std::make_tuple(lesson.address, lesson.login, lesson.section, lesson.item, lesson.score, lesson.triesOnItem,
                         lesson.wrongInRow, lesson.wrongOnItem, lesson.judgement, lesson.signedIn, lesson.savedName,
                         lesson.otherMachines, lesson.facts.stopAsked, lesson.facts.stopped, lesson.facts.saved);
}

// This reads the last judgement and not the facts, so a lesson whose facts have changed must be
// judged before it is asked about here.
bool underWay(const LiveLesson& lesson) {
  return lesson.judgement.state != LiveState::Stopped && lesson.judgement.state != LiveState::Saved &&
         lesson.judgement.state != LiveState::Left;
}

// Turns an age told by the page into a time on the board's clock, so the two clocks need not
// agree. With 5000 the result is five seconds before `now`; with no age it is `now` itself.
LiveBoard::Clock::time_point before(LiveBoard::Clock::time_point now, std::optional<long long> milliseconds) {
  return now - std::chrono::milliseconds(milliseconds.value_or(0));
}

// A note carries the whole state and not a difference: a login, score or list it leaves out is
// emptied or zeroed here. Only the times of the last key and of the sign-in outlast a note that
// omits them.
void takeState(LiveLesson& lesson, const ProgressNote& note, LiveBoard::Clock::time_point now) {
  lesson.login = note.login;
  lesson.section = note.section;
  lesson.item = note.item;
  lesson.score = note.score;
  lesson.triesOnItem = note.triesOnItem;
  lesson.wrongInRow = note.wrongInRow;
  // The last count of the first entry: a list starting with [7, 2, 1, 3] gives 3, an empty list 0.
  lesson.wrongOnItem = note.recentItems.empty() ? 0 : note.recentItems.front().all;
  LiveFacts& facts = lesson.facts;
  facts.signedIn = !note.login.empty();
  facts.item = note.item;
  facts.wrongInRow = note.wrongInRow;
  facts.recentItems = note.recentItems;
  facts.recentAnswers = note.recentAnswers;
  if (note.keyAgoMs) facts.lastKey = before(now, note.keyAgoMs);
  // An ordinary note after a closing one opens the lesson again; a stop, in contrast, is not
  // undone here.
  facts.closed = false;
  // Set at the first note that has a login and then kept, so the sign-in time does not drift as
  // later notes give their own ages.
  if (facts.signedIn && !lesson.signedIn) lesson.signedIn = before(now, note.sinceSignInMs);
}

}  // namespace

ReadNote readProgressNote(std::string_view body) {
  // Checked before parsing, so an oversized body costs no parse.
  if (body.size() > kProgressNoteByteLimit) return problem("a progress note is at most 4 KiB");
  // With exceptions turned off by the last argument, malformed JSON comes back as a discarded
  // value, which the next line refuses.
  const Json json = Json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return problem("a progress note is a JSON object");
  ProgressNote note;
  const auto lesson = json.find("lesson");
  if (lesson == json.end() || !lesson->is_string() || !isLessonId(lesson->get<std::string>())) {
    return problem("\"lesson\" must be 16 to 64 letters, digits, \"_\" or \"-\"");
  }
  note.lesson = lesson->get<std::string>();
  for (const auto& wrong : {flag(json, "ended", note.ended), flag(json, "closed", note.closed)}) {
    if (wrong) return problem(*wrong);
  }
  if (auto wrong = readState(json, note)) return problem(*wrong);
  return {note, {}};
}

// Order matters throughout: the lesson leaves the student index under its old login, takes the
// note, is judged, is compared with what was shown, and is filed again. Only then are the machines
// of the old and the new student marked, since that reads both the index and the judgements. True
// means the lesson has been asked to stop and has not yet stopped.
bool LiveBoard::note(const ProgressNote& note, const std::string& run, const std::string& address,
                     Clock::time_point now) {
  const std::scoped_lock lock(guard_);
  auto [found, fresh] = lessons_.try_emplace(note.lesson);
  LiveLesson& lesson = found->second;
  const auto before = shown(lesson);
  if (fresh) {
    lesson.id = note.lesson;
    lesson.run = run;
    // Qualified because the local `before` hides the function. The start is fixed by the lesson's
    // first note: one with sinceStartMs 60000 puts it a minute before `now`, and later notes do
    // not move it.
    lesson.facts.started = manyfold::before(now, note.sinceStartMs);
    // A page's new lesson takes the place of its last one.
    if (!run.empty()) {
      const auto last = lessonOfRun_.find(run);
      // The old lesson must go before the run is given its new id: forget() erases the run's
      // entry, and `last` with it. The reference `lesson` survives, because erasing one map
      // element leaves the others in place.
      if (last != lessonOfRun_.end()) forget(lessons_.find(last->second), now);
      lessonOfRun_[run] = lesson.id;
    }
  }
  const Student was{lesson.login, lesson.section};
  // The index key is the login and section, so this has to run before takeState overwrites them;
  // otherwise the id would stay behind under the old student.
  unfile(lesson);
  lesson.address = address;
  lesson.facts.lastHeard = now;
  if (note.ended) {
    // The first ending note sets the time and repeats leave it. The state in an ending note is not
    // read, so the lesson keeps what it last showed.
    if (!lesson.facts.stopped) lesson.facts.stopped = now;
  } else if (note.closed) {
    // A lesson that has already stopped stays stopped when its page closes, and is not marked
    // closed.
    lesson.facts.closed = !lesson.facts.stopped;
  } else {
    takeState(lesson, note, now);
  }
  judge(lesson, now);
  // Compared after judging, since the judgement is part of what is shown. A fresh lesson gets a
  // version in any case, or changesSince could not report it.
  if (fresh || shown(lesson) != before) changed(lesson);
  file(lesson);
  // The student this lesson has left may now be on one machine fewer, so their remaining lessons
  // are marked again.
  if (was != Student{lesson.login, lesson.section}) markTwoMachines(was, now);
  // A lesson without a login is not in the index, so markTwoMachines cannot reach it to clear an
  // old list of other machines.
  if (lesson.login.empty()) markOtherMachines(lesson, {}, now);
  markTwoMachines({lesson.login, lesson.section}, now);
  keepBounded(now);
  // Looked up again because keepBounded may have erased lessons, which would leave the reference
  // `lesson` dangling.
  const auto kept = lessons_.find(note.lesson);
  return kept != lessons_.end() && kept->second.facts.stopAsked && !kept->second.facts.stopped;
}

// Returns how many lessons were reached, as askAllToStop does: 0 for one that is unknown, stopped
// or closed, else 1. The page itself learns of it from the result of its next note().
int LiveBoard::askToStop(const std::string& lesson, Clock::time_point now) {
  const std::scoped_lock lock(guard_);
  const auto found = lessons_.find(lesson);
  if (found == lessons_.end() || found->second.facts.stopped || found->second.facts.closed) return 0;
  // Asking twice keeps the time of the first ask, so the wait is measured from there.
  if (!found->second.facts.stopAsked) found->second.facts.stopAsked = now;
  judge(found->second, now);
  changed(found->second);
  return 1;
}

int LiveBoard::askAllToStop(Clock::time_point now) {
  const std::scoped_lock lock(guard_);
  int reached = 0;
  for (auto& [id, lesson] : lessons_) {
    if (lesson.facts.stopped || lesson.facts.closed) continue;
    if (!lesson.facts.stopAsked) lesson.facts.stopAsked = now;
    judge(lesson, now);
    changed(lesson);
    ++reached;
  }
  return reached;
}

// Finds the lesson a saved file belongs to: by the page's run, or, when the save names none, by
// address among lessons that have no run either. If several fit, the one started last is taken; if
// none does, nothing changes.
void LiveBoard::fileSaved(const std::string& run, const std::string& address, const std::string& login,
                          const std::string& section, const std::string& name, Clock::time_point now) {
  const std::scoped_lock lock(guard_);
  LiveLesson* saved = nullptr;
  for (auto& [id, lesson] : lessons_) {
    // A lesson stopped at its sign-in told no login; its page's file says who it was.
    const bool student = lesson.login.empty() || (lesson.login == login && lesson.section == section);
    const bool same = run.empty() ? lesson.run.empty() && lesson.address == address : lesson.run == run;
    if (student && same && (saved == nullptr || lesson.facts.started > saved->facts.started)) saved = &lesson;
  }
  if (saved == nullptr) return;
  if (saved->login.empty()) {
    saved->login = login;
    saved->section = section;
    // An empty login is never filed, so there is no old entry to remove before this one is added.
    file(*saved);
  }
  saved->facts.saved = now;
  saved->savedName = name;
  judge(*saved, now);
  changed(*saved);
  markTwoMachines({saved->login, saved->section}, now);
}

void LiveBoard::refresh(Clock::time_point now) {
  const std::scoped_lock lock(guard_);
  for (auto lesson = lessons_.begin(); lesson != lessons_.end();) {
    // Taken before forget() can erase the current element; a map's other iterators stay valid.
    const auto next = std::next(lesson);
    if (now - lesson->second.facts.lastHeard > kSilentTooLong) {
      forget(lesson, now);
    } else {
      // Judgements depend on the time as well as on notes, so a lesson can change state here
      // without being heard from. Only a judgement that differs takes a new version.
      const LiveJudgement was = lesson->second.judgement;
      judge(lesson->second, now);
      if (lesson->second.judgement != was) {
        changed(lesson->second);
        markTwoMachines({lesson->second.login, lesson->second.section}, now);  // it may be under way no more
      }
    }
    lesson = next;
  }
}

std::vector<LiveLesson> LiveBoard::lessons() const {
  const std::scoped_lock lock(guard_);
  std::vector<LiveLesson> lessons;
  lessons.reserve(lessons_.size());
  for (const auto& [id, lesson] : lessons_) lessons.push_back(lesson);
  // Lessons with a login come first, as false sorts before true, then by login, section and start.
  // The id settles ties, so the order is the same at each call.
  std::sort(lessons.begin(), lessons.end(), [](const LiveLesson& one, const LiveLesson& other) {
    using Order =
        std::tuple<bool, const std::string&, const std::string&, LiveLesson::Clock::time_point, const std::string&>;
    const auto order = [](const LiveLesson& lesson) {
      return Order(lesson.login.empty(), lesson.login, lesson.section, lesson.facts.started, lesson.id);
    };
    return order(one) < order(other);
  });
  return lessons;
}

LiveChanges LiveBoard::changesSince(unsigned long long version) const {
  if (version < oldestKnownVersion()) return {true, lessons(), {}, this->version()};
  const std::scoped_lock lock(guard_);
  LiveChanges changes;
  changes.version = version_;
  for (const auto& [id, lesson] : lessons_) {
    // A lesson holds only the version of its latest change, so several changes since the caller's
    // version come back as one entry with the current state.
    if (lesson.version > version) changes.lessons.push_back(lesson);
  }
  for (const auto& [goneAt, id] : gone_) {
    if (goneAt > version) changes.gone.push_back(id);
  }
  return changes;
}

unsigned long long LiveBoard::version() const {
  const std::scoped_lock lock(guard_);
  return version_;
}

unsigned long long LiveBoard::oldestKnownVersion() const {
  const std::scoped_lock lock(guard_);
  return oldestKnownVersion_;
}

// Every change takes a number of its own from the counter that removals share, so one version
// places a caller among both. The caller must hold guard_.
void LiveBoard::changed(LiveLesson& lesson) { lesson.version = ++version_; }

// Only replaces the judgement; giving the lesson a new version is left to the caller.
void LiveBoard::judge(LiveLesson& lesson, Clock::time_point now) { lesson.judgement = judgeLesson(lesson.facts, now); }

void LiveBoard::file(const LiveLesson& lesson) {
  if (!lesson.login.empty()) byStudent_[{lesson.login, lesson.section}].insert(lesson.id);
}

void LiveBoard::unfile(const LiveLesson& lesson) {
  const auto filed = byStudent_.find({lesson.login, lesson.section});
  if (filed == byStudent_.end()) return;
  filed->second.erase(lesson.id);
  // Empty entries are removed so that the index does not grow with each student who has come and
  // gone.
  if (filed->second.empty()) byStudent_.erase(filed);
}

// A student is on two machines when two lessons under their login and section, from two addresses, are
// under way at once. Only that student's lessons are looked at, so a note costs the same in a full school.
void LiveBoard::markTwoMachines(const Student& student, Clock::time_point now) {
  const auto filed = byStudent_.find(student);
  if (filed == byStudent_.end()) return;
  // Addresses are gathered first and handed out after. With lessons under way at A and B, the one
  // at A is given B and the one at B is given A; two lessons at A alone give neither anything. The
  // set keeps the addresses sorted, so an unchanged group yields an equal list each time.
  std::set<std::string> machines;
  for (const std::string& id : filed->second) {
    const LiveLesson& lesson = lessons_.at(id);
    if (underWay(lesson)) machines.insert(lesson.address);
  }
  for (const std::string& id : filed->second) {
    LiveLesson& lesson = lessons_.at(id);
    std::vector<std::string> others;
    if (underWay(lesson)) {
      std::copy_if(machines.begin(), machines.end(), std::back_inserter(others),
                   [&](const std::string& address) { return address != lesson.address; });
    }
    markOtherMachines(lesson, std::move(others), now);
  }
}

void LiveBoard::markOtherMachines(LiveLesson& lesson, std::vector<std::string> others, Clock::time_point now) {
  // An equal list takes no version, so marking a student again after each note costs the teacher's
  // page nothing.
  if (others == lesson.otherMachines) return;
  lesson.otherMachines = std::move(others);
  judge(lesson, now);
  changed(lesson);
}

// The id and the student are copied before the erase destroys them. The lesson must also leave the
// index first, because markTwoMachines looks up each filed id with at(), which throws for one that
// is gone.
void LiveBoard::forget(std::map<std::string, LiveLesson>::iterator lesson, Clock::time_point now) {
  gone_.emplace_back(++version_, lesson->first);
  const Student student{lesson->second.login, lesson->second.section};
  unfile(lesson->second);
  if (const auto run = lessonOfRun_.find(lesson->second.run);
      run != lessonOfRun_.end() && run->second == lesson->first) {
    lessonOfRun_.erase(run);
  }
  lessons_.erase(lesson);
  markTwoMachines(student, now);
  if (gone_.size() > kMostGoneKept) {
    // At 4097 removals the first 2048 are dropped and 2049 stay. The version of the last one
    // dropped becomes the oldest known: a caller at that version or later has missed none of the
    // dropped removals, while an earlier one needs the full list.
    const auto half = gone_.begin() + static_cast<std::ptrdiff_t>(kMostGoneKept / 2);
    oldestKnownVersion_ = std::prev(half)->first;
    gone_.erase(gone_.begin(), half);
  }
}

void LiveBoard::keepBounded(Clock::time_point now) {
  // Runs after each note, so as a rule one lesson goes at a time: the one heard from longest ago,
  // whatever its state.
  while (lessons_.size() > kMostLessons) {
    const auto quietest = std::min_element(lessons_.begin(), lessons_.end(), [](const auto& one, const auto& other) {
      return one.second.facts.lastHeard < other.second.facts.lastHeard;
    });
    forget(quietest, now);
  }
}

}  // namespace manyfold
