#pragma once
// What the class server knows of the room while it serves, shared by the students' and the teacher's
// handlers: who is under way, every run heard of (where from, since when), the per-address limits, the lines
// the teacher's page shows about them, whether the class folder is still the one it started on, and a count
// of changes that the teacher's event streams follow. Later views of the room build on these.
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "class/folder_lock.h"
#include "class/live_board.h"
#include "class/room_settings.h"
#include "scorefile/lesson_save.h"
#include "seams/result.h"

namespace manyfold {

// A student the teacher's page marks on its row, and why.
struct StudentMark {
  std::string login;
  std::string section;
  std::string why;  // "two machines at once", "from another machine"
  friend bool operator==(const StudentMark&, const StudentMark&) = default;
};

// The per-address limits of uploads; this computer (the teacher's) has none.
struct RoomLimits {
  int uploadsPerMinute = 60;    // per client address
  int earlierRunsPerHour = 10;  // runs one address puts into "earlier" for one student
};

class ClassRoom {
 public:
  using Clock = std::chrono::system_clock;

  ClassRoom(std::filesystem::path folder, FolderIdentity identity, RoomLimits limits);

  const std::filesystem::path& folder() const { return folder_; }
  LiveBoard& board() { return board_; }

  // Whether the class folder is the one the server started on (its device and inode).
  bool folderThere() const;

  // Notes that run `runId` was heard from `address` (for `login` and `section` when known); the time the
  // server first heard of it since it started. Marks a student whose runs go on on two machines at once.
  std::string heardRun(const std::string& runId, const std::string& address, const std::string& login,
                       const std::string& section, Clock::time_point now);

  // One more upload of `address` now, or Busy when it sent its limit in the last minute.
  Status admitUpload(const std::string& address, Clock::time_point now);
  // One more earlier run of `owner` from `address`, or Busy past the hourly limit.
  Status admitEarlierRun(const LessonOwner& owner, const std::string& address, Clock::time_point now);

  // After a confirmed upload that replaced run `replacedRun` as `owner`'s file: marks a student whose latest
  // lesson came from another machine than the one it replaced.
  void replacedRun(const LessonOwner& owner, const std::string& replacedRun, const std::string& address);

  // A line for the teacher's page (the newest last; the oldest go past a hundred).
  void notice(const std::string& text, Clock::time_point now);
  std::vector<std::string> notices() const;
  // The students marked by heardRun and replacedRun, in the order of their login names; each with the
  // latest reason.
  std::vector<StudentMark> marks() const;

  // The room's settings, as the teacher's page set them.
  RoomSettings settings() const;
  void setSettings(RoomSettings settings);

  // Grows with every change the teacher's page should see.
  void changed();
  unsigned long long changes() const;

 private:
  struct HeardRun {
    std::string address;
    std::string login;
    std::string section;
    Clock::time_point first;
    Clock::time_point last;
  };
  void noticeLocked(const std::string& text, Clock::time_point now);
  void markLocked(const std::string& login, const std::string& section, const std::string& why);
  void forgetOldRuns();

  std::filesystem::path folder_;
  FolderIdentity identity_;
  RoomLimits limits_;
  LiveBoard board_;
  mutable std::mutex guard_;
  std::map<std::string, HeardRun> runs_;
  // The ids of each student's runs, so that a note looks only at its own student's other runs.
  std::map<std::pair<std::string, std::string>, std::set<std::string>> runsOfStudent_;
  std::map<std::string, std::deque<Clock::time_point>> uploads_;
  std::map<std::string, std::deque<Clock::time_point>> earlierRuns_;  // by address and student
  std::deque<std::string> notices_;
  std::map<std::string, bool> marked_;                                // the pairs of runs already told of
  std::map<std::pair<std::string, std::string>, std::string> marks_;  // by login and section
  RoomSettings settings_;
  unsigned long long changes_ = 0;
};

}  // namespace manyfold
