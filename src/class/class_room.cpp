// Sliding windows of times per address for the limits; runs kept while a school's worth of them fits.
#include "class/class_room.h"

#include <algorithm>
#include <ctime>

#include "class/http_transport.h"
#include "class/upload_log.h"

namespace manyfold {

namespace {
// Remembers who sent what from where and turns it into admissions, marks and notices. A run goes
// through heardRun, which records it, files it under its student and compares it with that
// student's other runs; uploads and earlier runs go through sliding windows that let them in or
// answer Busy. What is worth telling ends in noticeLocked, which also moves the change count. One
// mutex, guard_, covers the maps, notices, settings and count: the public methods that touch them
// take it, while the Locked helpers and forgetOldRuns expect it to be held already.
constexpr std::size_t kMostNotices = 100;
constexpr std::size_t kMostRuns = 5000;
constexpr std::size_t kMostAddresses = 5000;

std::string clockText(ClassRoom::Clock::time_point time) {
  const std::time_t seconds = ClassRoom::Clock::to_time_t(time);
  std::tm parts{};
  ::localtime_r(&seconds, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M", &parts);
  return text;
}

std::string student(const std::string& login, const std::string& section) { return login + " " + section; }

// Whether one more event fits `limit` within `window` before `now`; counts it when it does.
bool takePlace(std::deque<ClassRoom::Clock::time_point>& times, int limit, ClassRoom::Clock::duration window,
               ClassRoom::Clock::time_point now) {
  while (!times.empty() && now - times.front() >= window) times.pop_front();
  // Looking at the front alone is enough, since times are added at the back as they come. A
  // refused event is not added, so retries do not prolong the wait: with a limit of 60 a minute, a
  // full window opens again once its oldest entry is 60 seconds old.
  if (static_cast<int>(times.size()) >= limit) return false;
  times.push_back(now);
  return true;
}

template <typename Map>
void keepBounded(Map& map) {
  // Callers add at most one entry before coming here, so a single erase is enough: 5001 entries go
  // back to 5000.
  if (map.size() > kMostAddresses) map.erase(map.begin());
}
}  // namespace

ClassRoom::ClassRoom(std::filesystem::path folder, FolderIdentity identity, RoomLimits limits)
    : folder_(std::move(folder)), identity_(identity), limits_(limits) {}

// Reads the identity afresh on each call; a folder whose identity cannot be read counts as gone.
// No lock is needed, because folder_ and identity_ are set only in the constructor.
bool ClassRoom::folderThere() const {
  const Result<FolderIdentity> now = folderIdentity(folder_);
  return now.ok() && *now == identity_;
}

std::string ClassRoom::heardRun(const std::string& runId, const std::string& address, const std::string& login,
                                const std::string& section, Clock::time_point now) {
  if (runId.empty()) return {};
  const std::scoped_lock lock(guard_);
  // For a run already known nothing is replaced, so it keeps the address and the time of its first
  // hearing.
  auto [found, fresh] = runs_.try_emplace(runId, HeardRun{address, {}, {}, now, now});
  HeardRun& run = found->second;
  run.last = now;
  // The first login heard with a run stays with it. A run may start without one, and is filed
  // under its student only when a later note names the login.
  if (run.login.empty() && !login.empty()) {
    run.login = login;
    run.section = section;
    runsOfStudent_[{login, section}].insert(runId);
  }
  if (fresh) forgetOldRuns();
  if (!run.login.empty()) {
    for (const std::string& otherId : runsOfStudent_[{run.login, run.section}]) {
      // at() relies on both maps agreeing: forgetOldRuns takes an id out of the student's set
      // before it erases the run.
      const HeardRun& other = runs_.at(otherId);
      if (otherId == runId) continue;
      // Two runs overlap when the later start is not after the earlier end. With run A heard from
      // 10:00 to 10:20 and run B first heard at 10:21, nothing is marked yet; when A is heard
      // again at 10:22, 10:21 is no longer after the earlier end, and the student is marked.
      if (other.address == run.address || std::max(other.first, run.first) > std::min(other.last, run.last)) continue;
      // The smaller id goes first, so the pair has the same key whichever of its runs is heard,
      // and is told of once.
      const std::string pair = std::min(otherId, runId) + std::max(otherId, runId);
      if (marked_[pair]) continue;
      marked_[pair] = true;
      markLocked(run.login, run.section, "two machines at once");
      noticeLocked(student(run.login, run.section) + ": lessons ran on two machines at once (" + other.address +
                       " and " + run.address + ")",
                   now);
    }
  }
  return utcText(run.first);
}

Status ClassRoom::admitUpload(const std::string& address, Clock::time_point now) {
  if (isThisComputer(address)) return {};
  const std::scoped_lock lock(guard_);
  if (takePlace(uploads_[address], limits_.uploadsPerMinute, std::chrono::minutes(1), now)) {
    keepBounded(uploads_);
    return {};
  }
  const std::string reason = "more than " + std::to_string(limits_.uploadsPerMinute) +
                             " uploads a minute from this machine; it sends again later";
  noticeLocked(address + ": " + reason + " (429)", now);
  return {ResultCode::Busy, reason};
}

Status ClassRoom::admitEarlierRun(const LessonOwner& owner, const std::string& address, Clock::time_point now) {
  if (isThisComputer(address)) return {};
  const std::scoped_lock lock(guard_);
  // The window belongs to an address and a student together, so one machine sending for several
  // students has a separate allowance for each.
  if (takePlace(earlierRuns_[address + "\n" + owner.loginName + "\n" + owner.classSection], limits_.earlierRunsPerHour,
                std::chrono::hours(1), now)) {
    keepBounded(earlierRuns_);
    return {};
  }
  const std::string reason = "more than " + std::to_string(limits_.earlierRunsPerHour) + " runs of " +
                             student(owner.loginName, owner.classSection) +
                             " in an hour from this machine; it sends again later";
  noticeLocked(address + ": " + reason + " (429)", now);
  return {ResultCode::Busy, reason};
}

void ClassRoom::replacedRun(const LessonOwner& owner, const std::string& replacedRun, const std::string& address) {
  const std::scoped_lock lock(guard_);
  const auto found = runs_.find(replacedRun);
  // An id that is not in runs_, because it was not heard since the start or was forgotten, gives
  // no address to compare with, so nothing is marked.
  if (replacedRun.empty() || found == runs_.end() || found->second.address == address) return;
  markLocked(owner.loginName, owner.classSection, "from another machine");
  noticeLocked(student(owner.loginName, owner.classSection) + ": the latest lesson came from " + address +
                   ", the one it replaced from " + found->second.address,
               Clock::now());
}

void ClassRoom::notice(const std::string& text, Clock::time_point now) {
  const std::scoped_lock lock(guard_);
  noticeLocked(text, now);
}

void ClassRoom::noticeLocked(const std::string& text, Clock::time_point now) {
  notices_.push_back(clockText(now) + " " + text);
  if (notices_.size() > kMostNotices) notices_.pop_front();
  ++changes_;
}

std::vector<std::string> ClassRoom::notices() const {
  const std::scoped_lock lock(guard_);
  return {notices_.begin(), notices_.end()};
}

RoomSettings ClassRoom::settings() const {
  const std::scoped_lock lock(guard_);
  return settings_;
}

void ClassRoom::setSettings(RoomSettings settings) {
  const std::scoped_lock lock(guard_);
  settings_ = std::move(settings);
  ++changes_;
}

// Does not move changes_ itself; both callers follow it with noticeLocked, which does. A second
// mark for the same student replaces the reason.
void ClassRoom::markLocked(const std::string& login, const std::string& section, const std::string& why) {
  marks_[{login, section}] = why;
  keepBounded(marks_);
}

std::vector<StudentMark> ClassRoom::marks() const {
  const std::scoped_lock lock(guard_);
  std::vector<StudentMark> marks;
  marks.reserve(marks_.size());
  for (const auto& [student, why] : marks_) marks.push_back({student.first, student.second, why});
  return marks;
}

void ClassRoom::changed() {
  const std::scoped_lock lock(guard_);
  ++changes_;
}

unsigned long long ClassRoom::changes() const {
  const std::scoped_lock lock(guard_);
  // The sum moves when either the room or the board counts a change, so a reader has one number to
  // compare.
  return changes_ + board_.version();
}

void ClassRoom::forgetOldRuns() {
  while (runs_.size() > kMostRuns) {
    const auto oldest = std::min_element(runs_.begin(), runs_.end(), [](const auto& one, const auto& other) {
      return one.second.last < other.second.last;
    });
    // Runs without a login were never filed, so the search finds nothing for them. This comes
    // before the erase below because the key is read from the run itself.
    const auto filed = runsOfStudent_.find({oldest->second.login, oldest->second.section});
    if (filed != runsOfStudent_.end()) {
      filed->second.erase(oldest->first);
      if (filed->second.empty()) runsOfStudent_.erase(filed);
    }
    runs_.erase(oldest);
  }
}

}  // namespace manyfold
