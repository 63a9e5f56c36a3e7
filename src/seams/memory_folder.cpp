// Files in a map, written the way a real disk writes them: what fits goes in before a full disk is reported.
#include "seams/memory_folder.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace manyfold {

namespace {
Status diskFull() { return {ResultCode::NoSpace, "No space left on device"}; }

class MemoryFile : public NewFile {
 public:
  MemoryFile(MemoryFolder& folder, std::string name) : folder_(folder), name_(std::move(name)) {}

  const std::string& name() const override { return name_; }

  Status write(std::string_view bytes) override {
    const bool fits = !folder_.freeBytes || bytes.size() <= *folder_.freeBytes;
    const std::size_t written = fits ? bytes.size() : *folder_.freeBytes;
    folder_.files[name_] += bytes.substr(0, written);
    if (folder_.freeBytes) *folder_.freeBytes -= written;
    if (!fits) return diskFull();
    return Status::success();
  }

  Status flushAndClose() override { return folder_.flushFailure.value_or(Status::success()); }

 private:
  MemoryFolder& folder_;
  std::string name_;
};
}  // namespace

CreatedFile MemoryFolder::createTemporary(const std::string& name) {
  if (createFailure) return *createFailure;
  std::string temporaryName = "." + name + ".saving";
  while (files.contains(temporaryName)) temporaryName += "~";
  files[temporaryName];
  return std::unique_ptr<NewFile>(std::make_unique<MemoryFile>(*this, temporaryName));
}

Status MemoryFolder::renameOver(const std::string& from, const std::string& to) {
  if (renameFailure) return *renameFailure;
  if (othersFiles.contains(to) && files.contains(to)) return {ResultCode::NotPermitted, "Operation not permitted"};
  auto node = files.extract(from);
  if (node.empty()) return {ResultCode::NotThere, "No such file or directory"};
  files[to] = std::move(node.mapped());
  return Status::success();
}

Status MemoryFolder::renameNew(const std::string& from, const std::string& to) {
  files.merge(savedMeanwhile);
  savedMeanwhile.clear();
  if (files.contains(to)) return {ResultCode::NameTaken, "File exists"};
  return renameOver(from, to);
}

void MemoryFolder::remove(const std::string& name) { files.erase(name); }

StoredFile MemoryFolder::read(const std::string& name, std::size_t limit) {
  const auto file = files.find(name);
  if (file == files.end()) return {};
  return {true, true, !othersFiles.contains(name), file->second.substr(0, limit)};
}

std::vector<std::string> MemoryFolder::names(std::string_view prefix, std::size_t limit) {
  std::vector<std::string> found;
  for (auto file = files.lower_bound(std::string(prefix)); file != files.end() && found.size() < limit; ++file) {
    if (!file->first.starts_with(prefix)) break;
    found.push_back(file->first);
  }
  return found;
}

std::optional<std::chrono::seconds> MemoryFolder::age(const std::string& name) {
  if (!files.contains(name)) return std::nullopt;
  const auto given = ages.find(name);
  return given == ages.end() ? std::chrono::seconds{0} : given->second;
}

}  // namespace manyfold
