// Files on a POSIX disk. Every name is checked to be a single file name of the folder before it is used,
// new files are created exclusively (so an existing file or link is never opened), and a rename replaces
// a link at the target instead of following it. Reading never follows a link or waits on a pipe.
#include "platform/current_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <utility>

#include "scorefile/folder_save.h"
#include "seams/system_failure.h"

namespace manyfold {

namespace {
constexpr int kNameTries = 100;
// A score file is its student's to write and its group's to read, whatever the umask: in a class folder
// owned by the teachers' group with the setgid bit, the teachers read every file and no student another's.
constexpr mode_t kScoreFileMode = S_IRUSR | S_IWUSR | S_IRGRP;

Status lastError() { return systemFailure(errno); }

class DiskFile : public NewFile {
 public:
  DiskFile(int descriptor, std::string name) : descriptor_(descriptor), name_(std::move(name)) {}
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;
  ~DiskFile() override {
    if (descriptor_ >= 0) ::close(descriptor_);
  }

  const std::string& name() const override { return name_; }

  Status write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return lastError();
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return Status::success();
  }

  Status flushAndClose() override {
    if (::fsync(descriptor_) != 0) return lastError();
    const int descriptor = std::exchange(descriptor_, -1);
    if (::close(descriptor) != 0) return lastError();
    return Status::success();
  }

 private:
  int descriptor_;
  std::string name_;
};

// In a folder with the sticky bit only the file's owner, the folder's owner or the system's administrator
// may replace or remove a file.
bool mayReplaceIn(const struct stat& folder, const struct stat& file) {
  const uid_t self = ::geteuid();
  return (folder.st_mode & S_ISVTX) == 0 || self == 0 || file.st_uid == self || folder.st_uid == self;
}

std::string readAtMost(int descriptor, std::size_t limit) {
  std::string bytes;
  char buffer[16 * 1024];
  while (bytes.size() < limit) {
    const ssize_t count = ::read(descriptor, buffer, std::min(sizeof buffer, limit - bytes.size()));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

std::chrono::seconds ageOf(const struct stat& status) {
  return std::chrono::seconds{static_cast<long long>(std::time(nullptr) - status.st_mtime)};
}

// A hidden name beside the score file's, with a random tail so that runs in the same folder do not meet.
std::string temporaryNameFor(const std::string& name, std::mt19937& random) {
  return "." + name + ".saving-" + std::to_string(random() % 1'000'000);
}
}  // namespace

std::string absoluteFolderPath(std::string_view workingFolder, std::string_view folder) {
  std::string path = (std::filesystem::path(workingFolder) / folder).lexically_normal().string();
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A working folder that is gone already (removed while the shell stood in it) cannot be named; the folder is
// then kept as given and reached through the working folder.
CurrentFolder::CurrentFolder(const std::string& folder) : folder_(folder) {
  std::error_code failure;
  const std::filesystem::path working = std::filesystem::current_path(failure);
  if (!failure) folder_ = absoluteFolderPath(working.string(), folder);
}

CreatedFile CurrentFolder::createTemporary(const std::string& name) {
  if (Status named = checkFileName(name); !named) return named;
  std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    const std::string temporaryName = temporaryNameFor(name, random);
    const int descriptor =
        ::open(pathOf(temporaryName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kScoreFileMode);
    if (descriptor >= 0 && ::fchmod(descriptor, kScoreFileMode) != 0) {
      Status failure = lastError();
      ::close(descriptor);
      ::unlink(pathOf(temporaryName).c_str());
      return failure;
    }
    if (descriptor >= 0) return std::unique_ptr<NewFile>(std::make_unique<DiskFile>(descriptor, temporaryName));
    if (errno != EEXIST) return lastError();
  }
  return Status{ResultCode::Busy, "no free temporary name beside it"};
}

Status CurrentFolder::renameOver(const std::string& from, const std::string& to) {
  for (const std::string* name : {&from, &to}) {
    if (Status named = checkFileName(*name); !named) return named;
  }
  if (::rename(pathOf(from).c_str(), pathOf(to).c_str()) != 0) return lastError();
  return Status::success();
}

// A file system without the one-step rename that refuses a taken name (some network shares) says so with
// EINVAL or ENOSYS; a hard link, which fails on a taken name too, then stands in for it. Where neither is
// there, the plain rename is left: it cannot tell a name taken at this very moment.
Status CurrentFolder::renameNew(const std::string& from, const std::string& to) {
  for (const std::string* name : {&from, &to}) {
    if (Status named = checkFileName(*name); !named) return named;
  }
#ifdef RENAME_NOREPLACE  // Linux; the browser build's file system has only the link
  if (::renameat2(AT_FDCWD, pathOf(from).c_str(), AT_FDCWD, pathOf(to).c_str(), RENAME_NOREPLACE) == 0) {
    return Status::success();
  }
  if (errno != EINVAL && errno != ENOSYS) return lastError();
#endif
  if (::link(pathOf(from).c_str(), pathOf(to).c_str()) == 0) {
    ::unlink(pathOf(from).c_str());
    return Status::success();
  }
  if (errno == EEXIST) return lastError();
  return renameOver(from, to);
}

void CurrentFolder::remove(const std::string& name) {
  if (!checkFileName(name)) return;
  ::unlink(pathOf(name).c_str());
}

StoredFile CurrentFolder::read(const std::string& name, std::size_t limit) {
  struct stat file {};
  if (!checkFileName(name) || ::lstat(pathOf(name).c_str(), &file) != 0) return {};
  StoredFile stored{.exists = true, .readable = false, .mayReplace = true, .bytes = {}};
  struct stat folder {};
  if (::stat(folder_.c_str(), &folder) == 0) stored.mayReplace = mayReplaceIn(folder, file);
  if (!S_ISREG(file.st_mode)) return stored;
  const int descriptor = ::open(pathOf(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return stored;
  struct stat opened {};
  if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode)) {
    stored.bytes = readAtMost(descriptor, limit);
    stored.readable = true;
  }
  ::close(descriptor);
  return stored;
}

// Only the names are read (no file is looked at), so a folder of thousands of files costs its few reads of
// the folder's list.
std::vector<std::string> CurrentFolder::names(std::string_view prefix, std::size_t limit) {
  std::vector<std::string> found;
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(folder_.c_str()), ::closedir);
  if (!folder) return found;
  while (found.size() < limit) {
    const dirent* entry = ::readdir(folder.get());
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !name.starts_with(prefix)) continue;
    found.emplace_back(name);
  }
  return found;
}

std::optional<std::chrono::seconds> CurrentFolder::age(const std::string& name) {
  struct stat status {};
  if (!checkFileName(name) || ::lstat(pathOf(name).c_str(), &status) != 0) return std::nullopt;
  return ageOf(status);
}

// A file system that cannot flush a folder at all says so with EINVAL: it offers nothing more to wait for,
// and refusing every save there would keep the teacher from ever saving.
Status CurrentFolder::flushFolder() {
  const int descriptor = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return lastError();
  const bool flushed = ::fsync(descriptor) == 0 || errno == EINVAL;
  Status failure = flushed ? Status::success() : lastError();
  ::close(descriptor);
  return failure;
}

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace manyfold
