// Drafts in memory, kept and offered for download by the page (page.js) under the name browsers keep.
#include "frontends/web/browser_folder.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "frontends/web/page_rules.h"

// clang-format off
// Keeps the bytes under the name and offers them for download; returns nothing, or why the browser refused
// (a string the caller frees).
EM_JS(char*, keepPageFile, (const char* name, const char* bytes, int count), {
  const refusal = Module.page.keepScoreFile(UTF8ToString(name), HEAPU8.subarray(bytes, bytes + count));
  return refusal === null ? 0 : allocateUTF8(refusal);
});
// clang-format on

namespace manyfold {

namespace {

class DraftFile : public NewFile {
 public:
  DraftFile(std::string name, std::string& bytes) : name_(std::move(name)), bytes_(bytes) {}

  const std::string& name() const override { return name_; }
  Status write(std::string_view bytes) override {
    bytes_.append(bytes);
    return Status::success();
  }
  Status flushAndClose() override { return Status::success(); }

 private:
  std::string name_;
  std::string& bytes_;
};

}  // namespace

CreatedFile BrowserFolder::createTemporary(const std::string& name) {
  std::string temporaryName = name + ".saving";
  while (drafts_.contains(temporaryName)) temporaryName += "~";
  std::string& bytes = drafts_[temporaryName];
  return std::unique_ptr<NewFile>(std::make_unique<DraftFile>(temporaryName, bytes));
}

// The browser's refusal is storage that is full or turned off: the same file may be kept once it is not.
Status BrowserFolder::renameOver(const std::string& from, const std::string& to) {
  const auto draft = drafts_.find(from);
  if (draft == drafts_.end()) return {ResultCode::NotThere, "No such file"};
  const std::string& bytes = draft->second;
  char* refusal = keepPageFile(downloadName(to).c_str(), bytes.data(), static_cast<int>(bytes.size()));
  if (refusal != nullptr) {
    std::string reason = refusal;
    std::free(refusal);
    return {ResultCode::NoSpace, reason};
  }
  drafts_.erase(draft);
  return Status::success();
}

void BrowserFolder::remove(const std::string& name) { drafts_.erase(name); }

}  // namespace manyfold
