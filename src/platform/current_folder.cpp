// Files on a POSIX disk. Every name is checked to be a single file name of the folder before it is used,
// new files are created exclusively (so an existing file or link is never opened), and a rename replaces
// a link at the target instead of following it.
#include "platform/current_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "scorefile/folder_save.h"

namespace manyfold {

namespace {
constexpr int kNameTries = 100;
// A score file is its student's to write and its group's to read, whatever the umask: in a class folder
// owned by the teachers' group with the setgid bit, the teachers read every file and no student another's.
constexpr mode_t kScoreFileMode = S_IRUSR | S_IWUSR | S_IRGRP;

std::string lastError() { return std::strerror(errno); }

class DiskFile : public NewFile {
 public:
  DiskFile(int descriptor, std::string name) : descriptor_(descriptor), name_(std::move(name)) {}
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;
  ~DiskFile() override {
    if (descriptor_ >= 0) ::close(descriptor_);
  }

  const std::string& name() const override { return name_; }

  std::optional<std::string> write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return lastError();
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
  }

  std::optional<std::string> flushAndClose() override {
    if (::fsync(descriptor_) != 0) return lastError();
    const int descriptor = std::exchange(descriptor_, -1);
    if (::close(descriptor) != 0) return lastError();
    return std::nullopt;
  }

 private:
  int descriptor_;
  std::string name_;
};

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
  if (auto problem = fileNameProblem(name)) return {nullptr, *problem};
  std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    const std::string temporaryName = temporaryNameFor(name, random);
    const int descriptor =
        ::open(pathOf(temporaryName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kScoreFileMode);
    if (descriptor >= 0 && ::fchmod(descriptor, kScoreFileMode) != 0) {
      const std::string failure = lastError();
      ::close(descriptor);
      ::unlink(pathOf(temporaryName).c_str());
      return {nullptr, failure};
    }
    if (descriptor >= 0) return {std::make_unique<DiskFile>(descriptor, temporaryName), ""};
    if (errno != EEXIST) return {nullptr, lastError()};
  }
  return {nullptr, "no free temporary name beside it"};
}

std::optional<std::string> CurrentFolder::renameOver(const std::string& from, const std::string& to) {
  for (const std::string* name : {&from, &to}) {
    if (auto problem = fileNameProblem(*name)) return problem;
  }
  if (::rename(pathOf(from).c_str(), pathOf(to).c_str()) != 0) return lastError();
  return std::nullopt;
}

void CurrentFolder::remove(const std::string& name) {
  if (fileNameProblem(name)) return;
  ::unlink(pathOf(name).c_str());
}

// A file system that cannot flush a folder at all says so with EINVAL: it offers nothing more to wait for,
// and refusing every save there would keep the teacher from ever saving.
std::optional<std::string> CurrentFolder::flushFolder() {
  const int descriptor = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return lastError();
  const bool flushed = ::fsync(descriptor) == 0 || errno == EINVAL;
  std::optional<std::string> failure;
  if (!flushed) failure = lastError();
  ::close(descriptor);
  return failure;
}

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace manyfold
