#pragma once
// One class server per class folder: the server holds an exclusive lock (flock) on a lock file in the folder
// while it serves, and writes its process and port into it, so that a second server on the same folder
// refuses to start and names the first. The lock ends with the process, however it ends.
#include <filesystem>
#include <string>

#include "seams/result.h"

namespace manyfold {

inline constexpr std::string_view kFolderLockName = ".manyfold-class.lock";

class FolderLock {
 public:
  // Takes the folder's lock; Busy, naming the other server's process and port, when another holds it.
  static Result<FolderLock> take(const std::filesystem::path& folder);
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  ~FolderLock();

  // Writes "process PID port PORT" into the lock file, for a second server to name.
  void notePort(int port);

 private:
  explicit FolderLock(int file) : file_(file) {}
  int file_ = -1;
};

// The device and inode of the folder, so that a folder replaced under its path (a stick unmounted, a share
// dropped) is told from the one the server started on.
struct FolderIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};
Result<FolderIdentity> folderIdentity(const std::filesystem::path& folder);

}  // namespace manyfold
