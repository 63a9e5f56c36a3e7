// The names kept true: each change of this folder's own, each inotify event and each read looks again at the
// one name it concerns (an lstat), so the order in which they arrive does not matter; only a change that no
// event names (a queue run over, the folder gone or moved, a shared folder's other computers) lists it again.
#include "platform/watched_folder.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace manyfold {

namespace {

constexpr std::size_t kMostNames = 100'000;  // as far as a save ever reads a folder
constexpr uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kFolderEvents = IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t kWatchLost = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

// File systems that other computers change too, which inotify never hears of (statfs's magic numbers).
constexpr std::array<long, 8> kSharedFileSystems = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x65735546,  // FUSE (sshfs and the like)
    0x01021997,  // 9P
    0x00C36400,  // Ceph
    0x73757245,  // Coda
};

bool onSharedFileSystem(const std::string& folder) {
  struct statfs system {};
  if (::statfs(folder.c_str(), &system) != 0) return true;  // cannot tell: the modification time is safe anywhere
  return std::ranges::any_of(kSharedFileSystems,
                             [&system](long kind) { return static_cast<long>(system.f_type) == kind; });
}

int watchFolder(const std::string& folder) {
  const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (descriptor < 0) return -1;
  if (::inotify_add_watch(descriptor, folder.c_str(), kNameEvents | kFolderEvents | IN_ONLYDIR) < 0) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

bool WatchedFolder::Stamp::operator==(const Stamp& other) const {
  return device == other.device && inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec;
}

// The watch is in place before the folder is listed, so that no change falls between the two.
WatchedFolder::WatchedFolder(const std::string& folder, Watch watch) : inner_(folder) {
  if (watch == Watch::Inotify && !onSharedFileSystem(inner_.path())) inotify_ = watchFolder(inner_.path());
  const std::scoped_lock lock(guard_);
  listLocked();
}

WatchedFolder::~WatchedFolder() {
  if (inotify_ >= 0) ::close(inotify_);
}

int WatchedFolder::listings() const {
  const std::scoped_lock lock(guard_);
  return listings_;
}

std::optional<WatchedFolder::Stamp> WatchedFolder::stampNow() const {
  struct stat status {};
  if (::stat(inner_.path().c_str(), &status) != 0) return std::nullopt;
  return Stamp{status.st_dev, status.st_ino, status.st_mtim};
}

void WatchedFolder::listLocked() {
  known_ = stampNow();
  std::vector<std::string> found = inner_.names("", kMostNames);
  names_ = {std::make_move_iterator(found.begin()), std::make_move_iterator(found.end())};
  listed_ = true;
  ++listings_;
}

void WatchedFolder::lookAgainLocked(const std::string& name) {
  if (inner_.age(name)) {
    names_.insert(name);
  } else {
    names_.erase(name);
  }
}

// Events are read until none is left; a watch that is lost (the folder removed, moved or unmounted) leaves
// the folder to be followed by its modification time, since the path may now name another folder.
void WatchedFolder::readEventsLocked() {
  alignas(inotify_event) std::array<char, std::size_t{64} * 1024> buffer{};
  bool lost = false;
  for (;;) {
    const ssize_t count = ::read(inotify_, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    for (std::size_t at = 0; at < static_cast<std::size_t>(count);) {
      inotify_event event{};
      std::memcpy(&event, buffer.data() + at, sizeof event);
      if ((event.mask & IN_Q_OVERFLOW) != 0) listed_ = false;
      if ((event.mask & kWatchLost) != 0) lost = true;
      if (event.len > 0 && listed_ && !lost) lookAgainLocked(std::string(buffer.data() + at + sizeof event));
      at += sizeof event + event.len;
    }
  }
  if (lost) {
    ::close(inotify_);
    inotify_ = -1;
    listed_ = false;
  }
}

void WatchedFolder::catchUpLocked() {
  if (inotify_ >= 0) readEventsLocked();
  if (listed_ && inotify_ < 0 && stampNow() != known_) listed_ = false;
  if (!listed_) listLocked();
}

// Followed by its modification time, the folder's new stamp after a change of its own is taken as known; a
// change by another computer within the same moment is seen only at the folder's next change.
void WatchedFolder::changedLocked(std::initializer_list<const std::string*> touched) {
  for (const std::string* name : touched) lookAgainLocked(*name);
  if (inotify_ < 0) known_ = stampNow();
}

CreatedFile WatchedFolder::createTemporary(const std::string& name) {
  const std::scoped_lock lock(guard_);
  catchUpLocked();
  CreatedFile created = inner_.createTemporary(name);
  const std::string temporaryName = created ? created.value()->name() : std::string{};
  changedLocked({&temporaryName});
  return created;
}

Status WatchedFolder::renameOver(const std::string& from, const std::string& to) {
  const std::scoped_lock lock(guard_);
  catchUpLocked();
  Status renamed = inner_.renameOver(from, to);
  changedLocked({&from, &to});
  return renamed;
}

Status WatchedFolder::renameNew(const std::string& from, const std::string& to) {
  const std::scoped_lock lock(guard_);
  catchUpLocked();
  Status renamed = inner_.renameNew(from, to);
  changedLocked({&from, &to});
  return renamed;
}

void WatchedFolder::remove(const std::string& name) {
  const std::scoped_lock lock(guard_);
  catchUpLocked();
  inner_.remove(name);
  changedLocked({&name});
}

// A read sees the disk as it is: a name found there or found gone is noted at once.
StoredFile WatchedFolder::read(const std::string& name, std::size_t limit) {
  StoredFile stored = inner_.read(name, limit);
  const std::scoped_lock lock(guard_);
  if (stored.exists) {
    names_.insert(name);
  } else {
    names_.erase(name);
  }
  return stored;
}

std::vector<std::string> WatchedFolder::names(std::string_view prefix, std::size_t limit) {
  const std::scoped_lock lock(guard_);
  catchUpLocked();
  std::vector<std::string> found;
  for (auto name = names_.lower_bound(prefix); name != names_.end() && found.size() < limit; ++name) {
    if (!name->starts_with(prefix)) break;
    found.push_back(*name);
  }
  return found;
}

}  // namespace manyfold
