// flock(2) on DIR/.manyfold-class.lock, never through a link; the holder's note is rewritten in place.
#include "class/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace manyfold {

namespace {
// Taking the lock opens the lock file and asks for flock without waiting; on success the returned
// object owns the descriptor, and closing it in the destructor ends the lock. The file stays
// behind, so its presence or its note does not show that a server runs; only the flock does. The
// holder writes its process first and its port later through notePort, and a refused server reads
// that note for its message.
constexpr mode_t kLockMode = 0644;
constexpr std::size_t kLongestNote = 200;

std::string noteOf(int file) {
  char text[kLongestNote] = {};
  const ssize_t count = ::pread(file, text, sizeof text - 1, 0);
  std::string note(text, count > 0 ? static_cast<std::size_t>(count) : 0);
  while (!note.empty() && (note.back() == '\n' || note.back() == ' ')) note.pop_back();
  return note;
}
}  // namespace

Result<FolderLock> FolderLock::take(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kFolderLockName;
  // No O_TRUNC: this open comes before the lock is won, and truncating would wipe the running
  // server's note.
  const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockMode);
  if (file < 0) return {ResultCode::Failed, "cannot open " + path.string() + ": " + std::strerror(errno)};
  if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since the pread and close below may overwrite errno.
    const int failure = errno;
    const std::string note = noteOf(file);
    ::close(file);
    if (failure != EWOULDBLOCK)
      return {ResultCode::Failed, "cannot lock " + path.string() + ": " + std::strerror(failure)};
    return {ResultCode::Busy, "another class server serves this folder already (" +
                                  (note.empty() ? std::string("it is starting") : note) +
                                  "); stop it first, or give another folder"};
  }
  FolderLock lock(file);
  const std::string note = "process " + std::to_string(::getpid());
  ::ftruncate(file, 0);
  [[maybe_unused]] const ssize_t written = ::pwrite(file, note.data(), note.size(), 0);
  return lock;
}

// The source gives up its descriptor, or its destructor would close the file and end the lock the
// new object holds.
FolderLock::FolderLock(FolderLock&& other) noexcept : file_(other.file_) { other.file_ = -1; }

FolderLock::~FolderLock() {
  if (file_ >= 0) ::close(file_);  // which ends the lock
}

void FolderLock::notePort(int port) {
  const std::string note = "process " + std::to_string(::getpid()) + ", port " + std::to_string(port) + "\n";
  ::ftruncate(file_, 0);
  [[maybe_unused]] const ssize_t written = ::pwrite(file_, note.data(), note.size(), 0);
}

Result<FolderIdentity> folderIdentity(const std::filesystem::path& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    return {ResultCode::NotThere, "the class folder " + folder.string() + " is not there: " + std::strerror(errno)};
  }
  // An inode number is unique only within its device, so the identity needs both.
  return FolderIdentity{static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino)};
}

}  // namespace manyfold
