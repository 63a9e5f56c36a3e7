// One poll over the inotify descriptor and a pipe that ends the thread; the folders' times are looked at
// whenever the poll times out.
#include "class/folder_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "scorefile/lesson_save.h"

namespace manyfold {

namespace {

// Turns kernel events and timed looks into two calls, both made from the thread that runs watch():
// changed_ for a named file, lostTrack_ when any file may differ. The loop ends on the stop pipe,
// drains inotify through readEvents when events wait, and compares folder times only after a quiet
// interval. earlierWatch_ falls back to -1 when its folder goes, and watchEarlier sets it again
// when that folder reappears. Once started, the thread alone changes the watch numbers, times and
// flag, so they need no lock.
constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB;
// IN_CREATE shows a new "earlier/", and the two SELF events show that a watched folder was itself
// deleted or moved.
constexpr std::uint32_t kFolderEvents = kFileEvents | IN_CREATE | IN_DELETE_SELF | IN_MOVE_SELF;

std::filesystem::file_time_type folderTime(const std::filesystem::path& folder) {
  std::error_code failure;
  const auto time = std::filesystem::last_write_time(folder, failure);
  // A folder that cannot be looked at gets the default time, so its going and its return both show
  // as a moved time.
  return failure ? std::filesystem::file_time_type{} : time;
}

}  // namespace

FolderWatch::FolderWatch(std::filesystem::path folder, Changed changed, LostTrack lostTrack,
                         std::chrono::milliseconds lookAgain)
    : folder_(std::move(folder)),
      changed_(std::move(changed)),
      lostTrack_(std::move(lostTrack)),
      lookAgain_(lookAgain) {
  // Nonblocking, because readEvents reads until nothing is left and would otherwise hang in its
  // last read.
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ >= 0) {
    folderWatch_ = ::inotify_add_watch(inotify_, folder_.c_str(), kFolderEvents | IN_ONLYDIR);
    watchEarlier();
  }
  if (::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe_[0] = stopPipe_[1] = -1;
  folderTime_ = folderTime(folder_);
  earlierTime_ = folderTime(folder_ / kEarlierFolder);
  thread_ = std::thread([this] { watch(); });
}

FolderWatch::~FolderWatch() {
  if (stopPipe_[1] >= 0) {
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], &stop, 1);
  }
  // Joined before the descriptors are closed, since the thread polls and reads them until it ends.
  // The object must not be destroyed from one of its own callbacks: the thread would be joining
  // itself.
  thread_.join();
  for (const int descriptor : {inotify_, stopPipe_[0], stopPipe_[1]}) {
    if (descriptor >= 0) ::close(descriptor);
  }
}

void FolderWatch::watchEarlier() {
  if (inotify_ < 0 || earlierWatch_ >= 0) return;
  earlierWatch_ = ::inotify_add_watch(inotify_, (folder_ / kEarlierFolder).c_str(), kFolderEvents | IN_ONLYDIR);
}

void FolderWatch::watch() {
  while (true) {
    std::array<pollfd, 2> watched{{{stopPipe_[0], POLLIN, 0}, {inotify_, POLLIN, 0}}};
    const int ready = ::poll(watched.data(), inotify_ >= 0 ? 2 : 1, static_cast<int>(lookAgain_.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (watched[0].revents & POLLIN) != 0) return;
    if (ready > 0 && !readEvents()) {
      lostTrack_();
      continue;
    }
    if (ready == 0 && foldersChangedUnseen()) lostTrack_();
  }
}

// False when inotify lost events (its queue overflowed) or a watched folder went away.
bool FolderWatch::readEvents() {
  alignas(inotify_event) std::array<char, 16384> buffer{};
  bool whole = true;
  while (true) {
    const ssize_t count = ::read(inotify_, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    for (ssize_t at = 0; at < count;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      // Moved on before any continue below, or the loop would see the same event forever; len
      // counts the name with its padding, so the next event starts right after it.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if ((event->mask & IN_Q_OVERFLOW) != 0) whole = false;
      if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
        if (event->wd == earlierWatch_) earlierWatch_ = -1;
        if (event->wd == folderWatch_) whole = false;
        continue;
      }
      // An event about the folder itself, or an overflow, carries no name and so points to no
      // file.
      if (event->len == 0) continue;
      const std::string name = event->name;
      if (event->wd == folderWatch_ && name == kEarlierFolder && (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
        watchEarlier();
        whole = false;  // files may have come into it before the watch did
        continue;
      }
      eventsSinceLook_ = true;
      changed_(event->wd == earlierWatch_ ? std::string(kEarlierFolder) + "/" + name : name);
    }
  }
  return whole;
}

// A folder whose time moved while inotify told nothing changed where inotify cannot see.
bool FolderWatch::foldersChangedUnseen() {
  const auto folder = folderTime(folder_);
  const auto earlier = folderTime(folder_ / kEarlierFolder);
  const bool moved = folder != folderTime_ || earlier != earlierTime_;
  folderTime_ = folder;
  earlierTime_ = earlier;
  // Any named event since the last look accounts for the moved times, whichever file it named;
  // without one, the move went unseen.
  const bool told = eventsSinceLook_ && inotify_ >= 0;
  eventsSinceLook_ = false;
  return moved && !told;
}

}  // namespace manyfold
