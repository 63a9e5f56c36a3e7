// The files are kept in the order readClassFolder reads them (the folder's names sorted, then those of
// "earlier/"), and folded in that order, so that the model and a fresh reading of the folder agree.
#include "class/folder_model.h"

#include <system_error>

#include "scorefile/lesson_save.h"
#include "scorefile/read_score_file.h"

namespace manyfold {

namespace {

// Keeps one entry per score file, either its folded lesson or the reason it was not taken, and
// makes the class report from them. readAll and fileChanged both read through readFile and then
// raise version_; report caches its result under that version and the madeOn text. guard_ covers
// the entries, the buffer and the cached report, and readFile relies on its caller holding it. A
// key is a flag for the earlier folder and the bare file name; false sorts before true, so the map
// puts the folder's own files first.
std::optional<std::pair<bool, std::string>> fileKeyOf(const std::string& name) {
  const std::string earlierPrefix = std::string(kEarlierFolder) + "/";
  const bool earlier = name.starts_with(earlierPrefix);
  std::string inFolder = earlier ? name.substr(earlierPrefix.size()) : name;
  // A deeper path gives no key: "earlier/a/B.KVX" leaves "a/B.KVX", and its slash rejects it.
  if (inFolder.empty() || inFolder.find('/') != std::string::npos || !isScoreFileName(inFolder)) return std::nullopt;
  return std::pair(earlier, std::move(inFolder));
}

std::string shownName(const std::pair<bool, std::string>& key) {
  return key.first ? std::string(kEarlierFolder) + "/" + key.second : key.second;
}

}  // namespace

FolderModel::FolderModel(std::filesystem::path folder) : folder_(std::move(folder)) { loadItemBank(bank_); }

void FolderModel::readAll() {
  const std::scoped_lock lock(guard_);
  files_.clear();
  earlierProblem_.clear();
  for (const bool earlier : {false, true}) {
    const std::filesystem::path where = earlier ? folder_ / kEarlierFolder : folder_;
    std::error_code failure;
    for (std::filesystem::directory_iterator entry(where, failure), end; !failure && entry != end;
         entry.increment(failure)) {
      std::string name = entry->path().filename().string();
      if (isScoreFileName(name)) readFile({earlier, std::move(name)});
    }
    // A class folder without "earlier/" is normal, so its absence is not kept as a problem.
    if (failure && earlier && failure != std::errc::no_such_file_or_directory) earlierProblem_ = failure.message();
  }
  buffer_ = std::string();
  ++version_;
}

void FolderModel::fileChanged(const std::string& name) {
  const auto key = fileKeyOf(name);
  if (!key) return;
  const std::scoped_lock lock(guard_);
  readFile(*key);
  ++version_;
}

// A file that is gone is forgotten; one that cannot be read or is no score file is kept with the reason.
void FolderModel::readFile(const FileKey& key) {
  const std::filesystem::path path = (key.first ? folder_ / kEarlierFolder : folder_) / key.second;
  std::error_code failure;
  // symlink_status looks at the link itself, so a dangling link counts as present and goes on to
  // be read instead of being forgotten.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, failure))) {
    files_.erase(key);
    return;
  }
  ReadResult<FoldedLesson> lesson = readFolderFile(path, shownName(key), bank_, buffer_);
  if (buffer_.capacity() > kScoreFileByteLimit * 2) buffer_ = std::string();
  files_[key] = lesson.value ? File{std::move(lesson.value), {}} : File{std::nullopt, lesson.problem};
}

unsigned long long FolderModel::version() const {
  const std::scoped_lock lock(guard_);
  return version_;
}

ClassFolder FolderModel::classFolder() const {
  const std::scoped_lock lock(guard_);
  ClassFolder folder;
  for (const auto& [key, file] : files_) {
    if (file.lesson) {
      addLesson(folder, *file.lesson);
    } else {
      folder.skipped.push_back({shownName(key), file.problem});
    }
  }
  if (!earlierProblem_.empty()) folder.skipped.push_back({std::string(kEarlierFolder) + "/", earlierProblem_});
  return folder;
}

std::shared_ptr<const ClassReport> FolderModel::report(const std::string& madeOn) {
  {
    const std::scoped_lock lock(guard_);
    if (report_ && reportVersion_ == version_ && reportMadeOn_ == madeOn) return report_;
  }
  // The version is taken before the files are folded, and the lock is free in between. If 7 is
  // read here and a file then changes, the report may already hold the new file but is stamped 7
  // while version_ is 8, so the next call makes it again. The other order could pass an old report
  // off as current.
  const unsigned long long version = this->version();
  ClassReport made = classReport(classFolder(), folder_.string());
  made.madeOn = madeOn;
  auto report = std::make_shared<const ClassReport>(std::move(made));
  const std::scoped_lock lock(guard_);
  report_ = std::move(report);
  reportVersion_ = version;
  reportMadeOn_ = madeOn;
  return report_;
}

}  // namespace manyfold
