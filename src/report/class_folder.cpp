// The folder on a POSIX disk. A file is opened for reading only, and only after it is seen to be a plain
// file, so that a pipe or a device under a score file's name is never waited on; no more than the size limit
// (and one byte) is read from any file, into one buffer that every file reuses.
#include "report/class_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <tuple>

#include "scorefile/read_score_file.h"
#include "scorefile/score_grammar.h"

namespace manyfold {

namespace {

// Reads the file's bytes into `bytes`, up to one more than the limit; returns why it cannot be read.
std::optional<std::string> readLimited(const std::filesystem::path& path, std::string& bytes) {
  bytes.clear();
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return "a folder, not a file";
  if (!S_ISREG(status.st_mode)) return "not a plain file";
  if (static_cast<std::size_t>(status.st_size) > kScoreFileByteLimit) return "the file is larger than 1 MB";
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return std::strerror(errno);
  char buffer[65536];
  while (bytes.size() <= kScoreFileByteLimit) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      const std::string reason = std::strerror(errno);
      ::close(descriptor);
      return reason;
    }
    if (count == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(descriptor);
  return std::nullopt;
}

// The score files' names in `folder`, sorted; a missing folder has none when `mayBeMissing`.
ReadResult<std::vector<std::string>> scoreFileNames(const std::filesystem::path& folder, bool mayBeMissing) {
  std::error_code failure;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    std::string name = entry->path().filename().string();
    if (isScoreFileName(name)) names.push_back(std::move(name));
  }
  if (failure && !(mayBeMissing && failure == std::errc::no_such_file_or_directory)) {
    return readProblem<std::vector<std::string>>(failure.message());
  }
  std::sort(names.begin(), names.end());
  return {std::move(names), ""};
}

// A save of an earlier lesson counted already: the later of the two saves stays.
bool foldedIntoEarlier(StudentLessons& student, const FoldedLesson& lesson) {
  const auto found = std::find(student.earlierDigests.begin(), student.earlierDigests.end(), lesson.logDigest);
  if (found == student.earlierDigests.end()) return false;
  StudentRow& kept = student.earlier[static_cast<std::size_t>(found - student.earlierDigests.begin())];
  if (std::tuple(lesson.row.date, lesson.row.time) > std::tuple(kept.date, kept.time)) kept = lesson.row;
  return true;
}

// The earlier lessons kept in time order.
void keepEarlier(StudentLessons& student, const FoldedLesson& lesson) {
  std::size_t at = 0;
  while (at < student.earlier.size() && std::tuple(student.earlier[at].date, student.earlier[at].time) <=
                                            std::tuple(lesson.row.date, lesson.row.time)) {
    ++at;
  }
  student.earlier.insert(student.earlier.begin() + static_cast<std::ptrdiff_t>(at), lesson.row);
  student.earlierDigests.insert(student.earlierDigests.begin() + static_cast<std::ptrdiff_t>(at), lesson.logDigest);
}

}  // namespace

bool isScoreFileName(std::string_view name) {
  if (name.size() < kScoreFileExtension.size()) return false;
  const std::string_view ending = name.substr(name.size() - kScoreFileExtension.size());
  return std::equal(ending.begin(), ending.end(), kScoreFileExtension.begin(),
                    [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

void addLesson(ClassFolder& folder, FoldedLesson lesson) {
  ++folder.filesRead;
  if (lesson.row.loginName.empty()) {
    folder.beforeSignIn.push_back(lesson.row.fileName);
    return;
  }
  auto key = std::pair(lesson.row.classSection, lesson.row.loginName);
  const auto found = folder.students.find(key);
  if (found == folder.students.end()) {
    folder.students.emplace(std::move(key), StudentLessons{std::move(lesson), {}, {}});
    return;
  }
  StudentLessons& student = found->second;
  const bool later = savedLater(lesson, student.latest);
  if (student.latest.logDigest == lesson.logDigest) {
    ++folder.copies;
    if (later) student.latest = std::move(lesson);
    return;
  }
  if (foldedIntoEarlier(student, lesson)) {
    ++folder.copies;
    return;
  }
  if (!later) {
    keepEarlier(student, lesson);
    return;
  }
  keepEarlier(student, student.latest);
  student.latest = std::move(lesson);
}

ReadResult<ClassFolder> readClassFolder(const std::filesystem::path& folder, const ItemBank& bank) {
  ClassFolder classFolder;
  std::string bytes;
  for (const bool earlier : {false, true}) {
    const std::filesystem::path where = earlier ? folder / kEarlierFolder : folder;
    ReadResult<std::vector<std::string>> names = scoreFileNames(where, earlier);
    if (!names.value) {
      if (!earlier) return readProblem<ClassFolder>(names.problem);
      classFolder.skipped.push_back({std::string(kEarlierFolder) + "/", names.problem});
      continue;
    }
    for (const std::string& name : *names.value) {
      const std::string shownName = earlier ? std::string(kEarlierFolder) + "/" + name : name;
      ReadResult<FoldedLesson> lesson = readFolderFile(where / name, shownName, bank, bytes);
      if (!lesson.value) {
        classFolder.skipped.push_back({shownName, lesson.problem});
        continue;
      }
      addLesson(classFolder, std::move(*lesson.value));
    }
  }
  bytes = std::string();
  return {std::move(classFolder), ""};
}

ReadResult<FoldedLesson> readFolderFile(const std::filesystem::path& path, const std::string& shownName,
                                        const ItemBank& bank, std::string& buffer) {
  if (const std::optional<std::string> problem = readLimited(path, buffer)) return readProblem<FoldedLesson>(*problem);
  ReadResult<ScoreFileRecords> records = parseScoreFile(buffer, bank);
  if (!records.value) return readProblem<FoldedLesson>(records.problem);
  return {foldLesson(*records.value, shownName, bank), ""};
}

}  // namespace manyfold
