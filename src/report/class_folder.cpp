// The folder on a POSIX disk. A file is opened for reading only, and only after it is seen to be a plain
// file, so that a pipe or a device under a score file's name is never waited on; no more than the size limit
// (and one byte) is read from any file.
#include "report/class_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "scorefile/read_score_file.h"

namespace manyfold {

namespace {
constexpr std::string_view kExtension = ".KVX";

// The file's bytes, up to one more than the limit, or why it cannot be read.
ReadResult<std::string> readLimited(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return readProblem<std::string>(std::strerror(errno));
  if (S_ISDIR(status.st_mode)) return readProblem<std::string>("a folder, not a file");
  if (!S_ISREG(status.st_mode)) return readProblem<std::string>("not a plain file");
  if (static_cast<std::size_t>(status.st_size) > kScoreFileByteLimit) {
    return readProblem<std::string>("the file is larger than 1 MB");
  }
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return readProblem<std::string>(std::strerror(errno));
  std::string bytes;
  char buffer[65536];
  while (bytes.size() <= kScoreFileByteLimit) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      const std::string reason = std::strerror(errno);
      ::close(descriptor);
      return readProblem<std::string>(reason);
    }
    if (count == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(descriptor);
  return {std::move(bytes), ""};
}
}  // namespace

bool isScoreFileName(std::string_view name) {
  if (name.size() < kExtension.size()) return false;
  const std::string_view ending = name.substr(name.size() - kExtension.size());
  return std::equal(ending.begin(), ending.end(), kExtension.begin(),
                    [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

ReadResult<ClassFolder> readClassFolder(const std::filesystem::path& folder, const ItemBank& bank) {
  std::error_code failure;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    const std::string name = entry->path().filename().string();
    if (isScoreFileName(name)) names.push_back(name);
  }
  if (failure) return readProblem<ClassFolder>(failure.message());
  std::sort(names.begin(), names.end());
  ClassFolder classFolder;
  for (const std::string& name : names) {
    ReadResult<std::string> bytes = readLimited(folder / name);
    if (!bytes.value) {
      classFolder.skipped.push_back({name, bytes.problem});
      continue;
    }
    ReadResult<ScoreFileRecords> records = parseScoreFile(*bytes.value, bank);
    if (!records.value) {
      classFolder.skipped.push_back({name, records.problem});
      continue;
    }
    classFolder.files.push_back({name, std::move(*records.value)});
  }
  return {std::move(classFolder), ""};
}

}  // namespace manyfold
