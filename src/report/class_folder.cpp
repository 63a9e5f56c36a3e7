// The folder on a POSIX disk. A file is opened for reading only, and only after it is seen to be a plain
// file, so that a pipe or a device under a score file's name is never waited on; no more than the size limit
// (and one byte) is read from any file, into one buffer that every file reuses.
#include "report/class_folder.h"

#include <fcntl.h>
#include <pwd.h>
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

// The owners' account names, each looked up once.
class AccountNames {
 public:
  // try_emplace makes an empty entry for an owner not seen yet, which is then filled in. The
  // reference stays valid as more owners are added, because a std::map does not move its entries.
  const std::string& nameOf(unsigned owner) {
    auto [name, fresh] = names_.try_emplace(owner);
    if (fresh) name->second = accountName(owner);
    return name->second;
  }

 private:
  std::map<unsigned, std::string> names_;
};

// The score files' names in `folder`, sorted; a missing folder has none when `mayBeMissing`.
ReadResult<std::vector<std::string>> scoreFileNames(const std::filesystem::path& folder, bool mayBeMissing) {
  std::error_code failure;
  std::vector<std::string> names;
  // With the error code, a folder that fails to open or to step on does not throw; the loop ends,
  // and the check after it turns a listing broken off halfway into a problem, not a short list.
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

// Whether two of the student's lessons, of two runs the upload log tells apart, were under way at the same
// time on two machines.
bool usedOnTwoMachines(const StudentLessons& student) {
  // Compares each pair once. Both runs must be known and have an id, so a lesson without a run, or
  // with an empty run id, never splits a login.
  for (std::size_t first = 0; first < student.lessons.size(); ++first) {
    const std::shared_ptr<const LessonRun>& one = student.lessons[first].run;
    if (!one || one->runId.empty()) continue;
    for (std::size_t second = first + 1; second < student.lessons.size(); ++second) {
      const std::shared_ptr<const LessonRun>& other = student.lessons[second].run;
      if (other && !other->runId.empty() && other->runId != one->runId && other->address != one->address &&
          overlapInTime(*one, *other)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// A file is opened for reading only once it is seen to be a plain file, and no more than the limit (and one
// byte) is read from it.
std::optional<std::string> readScoreFileBytes(const std::filesystem::path& path, std::string& bytes, unsigned& owner) {
  bytes.clear();
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::strerror(errno);
  owner = status.st_uid;
  if (S_ISDIR(status.st_mode)) return "a folder, not a file";
  if (!S_ISREG(status.st_mode)) return "not a plain file";
  if (static_cast<std::size_t>(status.st_size) > kScoreFileByteLimit) return "the file is larger than 1 MB";
  // The name may have come to stand for something else since the stat: O_NONBLOCK keeps the open
  // from waiting on a pipe, and O_NOCTTY keeps a terminal from becoming the process's own.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return std::strerror(errno);
  char buffer[65536];
  while (bytes.size() <= kScoreFileByteLimit) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      // Taken before close, which may set errno itself.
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

std::string accountName(unsigned owner) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // pw_name points into `buffer`, so the name is copied into the returned string before the buffer
  // goes. A failed look-up falls through to the number as text.
  if (::getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name) {
    return found->pw_name;
  }
  return std::to_string(owner);
}

bool isScoreFileName(std::string_view name) {
  if (name.size() < kScoreFileExtension.size()) return false;
  const std::string_view ending = name.substr(name.size() - kScoreFileExtension.size());
  // Only the name's side is raised to capitals, so the extension has to be in capitals itself.
  // toupper is undefined for negative char values, hence the cast.
  return std::equal(ending.begin(), ending.end(), kScoreFileExtension.begin(),
                    [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

bool addLesson(StudentLessons& student, FoldedLesson lesson, const ItemBank& bank) {
  std::vector<FoldedLesson>& lessons = student.lessons;
  bool copy = false;
  // sameRun gives nothing for another run, true when the kept save is the later one, false when
  // the new one is. A later kept save stays and the new one is dropped; an earlier one is taken
  // out, and the new one goes in below. The loop must end after the erase, which invalidates
  // `kept`.
  for (auto kept = lessons.begin(); kept != lessons.end(); ++kept) {
    const std::optional<bool> keptIsLater = sameRun(*kept, lesson, bank);
    if (!keptIsLater) continue;
    if (*keptIsLater) return true;
    lessons.erase(kept);
    copy = true;
    break;
  }
  // The lesson goes in front of the first one saved later than it, so the list stays in order of
  // saving and latest() can take the last. On a tie it goes after those already there.
  auto at = lessons.begin();
  while (at != lessons.end() && !savedLater(*at, lesson)) ++at;
  lessons.insert(at, std::move(lesson));
  return copy;
}

void addLesson(ClassFolder& folder, FoldedLesson lesson, const ItemBank& bank) {
  ++folder.filesRead;
  if (lesson.row.loginName.empty()) {
    folder.beforeSignIn.push_back(lesson.row.fileName);
    return;
  }
  // The machine stays empty here; separateMachines fills it in once the files are folded.
  StudentLessons& student = folder.students[{lesson.row.classSection, lesson.row.loginName, ""}];
  if (addLesson(student, std::move(lesson), bank)) ++folder.copies;
}

std::vector<std::pair<StudentKey, StudentLessons>> studentsOfLogin(StudentKey login, StudentLessons lessons) {
  std::vector<std::pair<StudentKey, StudentLessons>> students;
  if (!usedOnTwoMachines(lessons)) {
    students.emplace_back(std::move(login), std::move(lessons));
    return students;
  }
  std::map<std::string, StudentLessons> byMachine;
  for (FoldedLesson& lesson : lessons.lessons) {
    // The address is copied before the lesson is moved out on the next line. Lessons go over in
    // order, so each machine's list stays in order of saving.
    const std::string machine = lesson.run ? lesson.run->address : std::string(kMachineNotKnown);
    byMachine[machine].lessons.push_back(std::move(lesson));
  }
  for (auto& [machine, machineLessons] : byMachine) {
    students.emplace_back(StudentKey{login.classSection, login.loginName, machine}, std::move(machineLessons));
  }
  return students;
}

void separateMachines(ClassFolder& folder) {
  std::vector<std::pair<StudentKey, StudentLessons>> split;
  for (auto at = folder.students.begin(); at != folder.students.end();) {
    if (!usedOnTwoMachines(at->second)) {
      ++at;
      continue;
    }
    // at++ steps on before the node is taken out, which invalidates iterators to that node alone.
    // The parts wait in `split` until the loop is over, so it never meets them.
    auto node = folder.students.extract(at++);
    for (auto& student : studentsOfLogin(std::move(node.key()), std::move(node.mapped()))) {
      split.push_back(std::move(student));
    }
  }
  for (auto& [key, lessons] : split) folder.students.emplace(std::move(key), std::move(lessons));
}

Status readScoreFiles(const std::filesystem::path& folder, const FileReader& read) {
  AccountNames owners;
  std::string bytes;
  for (const bool earlier : {false, true}) {
    const std::filesystem::path where = earlier ? folder / kEarlierFolder : folder;
    ReadResult<std::vector<std::string>> names = scoreFileNames(where, earlier);
    // A class folder that cannot be listed ends the read; for "earlier/" the reader is told the
    // problem under that folder's name, and the lessons already read stand.
    if (!names.value) {
      if (!earlier) return {ResultCode::Failed, names.problem};
      read(std::string(kEarlierFolder) + "/", {}, names.problem, "");
      continue;
    }
    for (const std::string& name : *names.value) {
      const std::string shownName = earlier ? std::string(kEarlierFolder) + "/" + name : name;
      unsigned owner = 0;
      const std::optional<std::string> problem = readScoreFileBytes(where / name, bytes, owner);
      // After a problem `bytes` can hold part of the file, so the reader gets an empty view
      // instead.
      read(shownName, problem ? std::string_view() : bytes, problem.value_or(""), problem ? "" : owners.nameOf(owner));
    }
  }
  return Status::success();
}

std::shared_ptr<const LessonRun> runOfFile(const UploadLog& log, const std::string& fileName, const StudentRow& row) {
  const auto found = log.runOfFile.find(fileName);
  if (found == log.runOfFile.end()) return nullptr;
  const LessonRun& run = found->second;
  // The log is looked up by file name, and a run under another login or section is not attached to
  // this lesson.
  if (run.loginName != row.loginName || run.classSection != row.classSection) return nullptr;
  return std::make_shared<const LessonRun>(run);
}

ReadResult<ClassFolder> readClassFolder(const std::filesystem::path& folder, const ItemBank& bank) {
  ClassFolder classFolder;
  const UploadLog log = readUploadLog(folder);
  const Status listed = readScoreFiles(folder, [&](const std::string& name, std::string_view bytes,
                                                   const std::string& problem, const std::string& owner) {
    if (!problem.empty()) {
      classFolder.skipped.push_back({name, problem});
      return;
    }
    ReadResult<ScoreFileRecords> records = parseScoreFile(bytes, bank);
    if (!records.value) {
      classFolder.skipped.push_back({name, records.problem});
      return;
    }
    FoldedLesson lesson = foldLesson(*records.value, name, bank);
    lesson.owner = owner;
    // Needs the row from foldLesson, and has to be set before addLesson takes the lesson over, as
    // separateMachines decides by the runs.
    lesson.run = runOfFile(log, name, lesson.row);
    addLesson(classFolder, std::move(lesson), bank);
  });
  if (!listed) return readProblem<ClassFolder>(listed.message());
  // Waits for the last file, since of two runs that overlap one may lie in the folder and the
  // other in "earlier/".
  separateMachines(classFolder);
  return {std::move(classFolder), ""};
}

}  // namespace manyfold
