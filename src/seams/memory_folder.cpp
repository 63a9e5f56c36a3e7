// Files in a map, written the way a real disk writes them: what fits goes in before a full disk is reported,
// and only what was flushed outlives a crash.
#include "seams/memory_folder.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace manyfold {

// Keeps the folder in maps, so that both what a reader sees now and what a power cut would leave
// can be told. Writes go into `files`; flushing a file copies its bytes into the safe string that
// `names_` holds for it, and flushing the folder copies `names_` to `safeNames_`, from which
// crash() rebuilds `files`. An operation passes through operationFails(), which counts it, and
// ends with the check for a due power cut, which throws. A new file refers to its folder, so the
// folder must outlive it.
class MemoryFolder::File : public NewFile {
 public:
  File(MemoryFolder& folder, std::string name) : folder_(folder), name_(std::move(name)) {}

  const std::string& name() const override { return name_; }

  Status write(std::string_view bytes) override {
    if (folder_.operationFails()) return folder_.done(folder_.injectedFailure);
    const bool fits = !folder_.freeBytes || bytes.size() <= *folder_.freeBytes;
    // With 4 bytes free, a write of 10 adds the first 4, leaves 0 free and reports NoSpace;
    // without a value in `freeBytes` the disk never fills.
    const std::size_t written = fits ? bytes.size() : *folder_.freeBytes;
    folder_.files[name_] += bytes.substr(0, written);
    if (folder_.freeBytes) *folder_.freeBytes -= written;
    return folder_.done(fits ? Status::success() : Status{ResultCode::NoSpace, "No space left on device"});
  }

  Status flushAndClose() override {
    if (folder_.operationFails()) return folder_.done(folder_.injectedFailure);
    if (folder_.flushFailure) return folder_.done(*folder_.flushFailure);
    const auto file = folder_.names_.find(name_);
    // Writes into the shared string instead of replacing the pointer, so that a name in
    // `safeNames_` for the same file gets the new bytes too.
    if (file != folder_.names_.end()) *file->second = folder_.files[name_];
    return folder_.done(Status::success());
  }

 private:
  MemoryFolder& folder_;
  std::string name_;
};

bool MemoryFolder::operationFails() {
  takeInFilesPutInPlace();
  ++operations;
  if (!failingOperation) return false;
  return operations == *failingOperation || (failureStays && operations > *failingOperation);
}

void MemoryFolder::cutPowerIfDue() {
  if (powerCutAfter && operations == *powerCutAfter) {
    crash();
    throw PowerCut{};
  }
}

// Files that a test put into the map, or that another computer saved, are on the disk for good; a file that
// a test took out of the map is gone for good.
void MemoryFolder::takeInFilesPutInPlace() {
  for (const auto& [name, bytes] : files) {
    // A known name is skipped even when its bytes differ; otherwise a write not yet flushed would
    // count as safe.
    if (names_.contains(name)) continue;
    auto safe = std::make_shared<std::string>(bytes);
    names_[name] = safe;
    safeNames_[name] = safe;
  }
  // remove() and rename() take a name out of `files` and `names_` together, so one left in
  // `names_` alone was erased by a test.
  std::erase_if(names_, [&](const auto& entry) {
    if (files.contains(entry.first)) return false;
    safeNames_.erase(entry.first);
    return true;
  });
}

void MemoryFolder::crash() {
  takeInFilesPutInPlace();
  files.clear();
  for (const auto& [name, safe] : safeNames_) files[name] = *safe;
  names_ = safeNames_;
}

CreatedFile MemoryFolder::createTemporary(const std::string& name) {
  if (operationFails()) return done(injectedFailure);
  if (createFailure) return done(*createFailure);
  std::string temporaryName = "." + name + ".saving";
  while (files.contains(temporaryName)) temporaryName += "~";
  files[temporaryName];
  // Entered at once with empty safe bytes; otherwise the next operation would take the file for
  // one that a test put there, and it would outlive a crash.
  names_[temporaryName] = std::make_shared<std::string>();
  return done(CreatedFile(std::unique_ptr<NewFile>(std::make_unique<File>(*this, temporaryName))));
}

Status MemoryFolder::rename(const std::string& from, const std::string& to) {
  if (renameFailure) return *renameFailure;
  if (othersFiles.contains(to) && files.contains(to)) return {ResultCode::NotPermitted, "Operation not permitted"};
  auto node = files.extract(from);
  if (node.empty()) return {ResultCode::NotThere, "No such file or directory"};
  files[to] = std::move(node.mapped());
  // `safeNames_` is left alone: until the folder is flushed it still leads `to` to the file it
  // replaced, so a crash brings the old bytes back.
  names_[to] = names_[from];
  names_.erase(from);
  return Status::success();
}

Status MemoryFolder::renameOver(const std::string& from, const std::string& to) {
  if (operationFails()) return done(injectedFailure);
  return done(rename(from, to));
}

Status MemoryFolder::renameNew(const std::string& from, const std::string& to) {
  // Merged before operationFails(), which then takes these files in as safe. A name already in
  // `files` keeps its own bytes.
  files.merge(savedMeanwhile);
  savedMeanwhile.clear();
  if (operationFails()) return done(injectedFailure);
  if (files.contains(to)) return done(Status{ResultCode::NameTaken, "File exists"});
  return done(rename(from, to));
}

Status MemoryFolder::flushFolder() {
  if (operationFails()) return done(injectedFailure);
  if (folderFlushFailure) return done(*folderFlushFailure);
  safeNames_ = names_;
  return done(Status::success());
}

void MemoryFolder::remove(const std::string& name) {
  if (!operationFails()) {
    // `safeNames_` is not touched, so a crash before the next folder flush brings back a file that
    // was safe.
    files.erase(name);
    names_.erase(name);
  }
  cutPowerIfDue();
}

StoredFile MemoryFolder::read(const std::string& name, std::size_t limit) {
  const bool fails = operationFails();
  const auto file = files.find(name);
  StoredFile stored;
  if (file != files.end()) {
    stored = {true, !fails, !othersFiles.contains(name), fails ? "" : file->second.substr(0, limit)};
  }
  return done(std::move(stored));
}

std::vector<std::string> MemoryFolder::names(std::string_view prefix, std::size_t limit) {
  std::vector<std::string> found;
  if (!operationFails()) {
    // The map is sorted, so names with the prefix stand together and the first other name ends the
    // search.
    for (auto file = files.lower_bound(std::string(prefix)); file != files.end() && found.size() < limit; ++file) {
      if (!file->first.starts_with(prefix)) break;
      found.push_back(file->first);
    }
  }
  return done(std::move(found));
}

std::optional<std::chrono::seconds> MemoryFolder::age(const std::string& name) {
  std::optional<std::chrono::seconds> age;
  if (!operationFails() && files.contains(name)) {
    const auto given = ages.find(name);
    age = given == ages.end() ? std::chrono::seconds{0} : given->second;
  }
  return done(age);
}

}  // namespace manyfold
