// Files in a map, written the way a real disk writes them: what fits goes in before a full disk is reported.
#include "seams/memory_folder.h"

#include <memory>
#include <string_view>
#include <utility>

namespace manyfold {

namespace {
constexpr const char* kDiskFull = "No space left on device";

class MemoryFile : public NewFile {
 public:
  MemoryFile(MemoryFolder& folder, std::string name) : folder_(folder), name_(std::move(name)) {}

  const std::string& name() const override { return name_; }

  std::optional<std::string> write(std::string_view bytes) override {
    const bool fits = !folder_.freeBytes || bytes.size() <= *folder_.freeBytes;
    const std::size_t written = fits ? bytes.size() : *folder_.freeBytes;
    folder_.files[name_] += bytes.substr(0, written);
    if (folder_.freeBytes) *folder_.freeBytes -= written;
    if (!fits) return kDiskFull;
    return std::nullopt;
  }

  std::optional<std::string> flushAndClose() override { return folder_.flushFailure; }

 private:
  MemoryFolder& folder_;
  std::string name_;
};
}  // namespace

CreatedFile MemoryFolder::createTemporary(const std::string& name) {
  if (createFailure) return {nullptr, *createFailure};
  std::string temporaryName = "." + name + ".saving";
  while (files.contains(temporaryName)) temporaryName += "~";
  files[temporaryName];
  return {std::make_unique<MemoryFile>(*this, temporaryName), ""};
}

std::optional<std::string> MemoryFolder::renameOver(const std::string& from, const std::string& to) {
  if (renameFailure) return renameFailure;
  auto node = files.extract(from);
  if (node.empty()) return "No such file or directory";
  files[to] = std::move(node.mapped());
  return std::nullopt;
}

void MemoryFolder::remove(const std::string& name) { files.erase(name); }

}  // namespace manyfold
