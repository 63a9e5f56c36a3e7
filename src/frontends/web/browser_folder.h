#pragma once
// The score files' folder of the browser build: the page's storage. A file is put together in memory under
// a temporary name; giving it its own name keeps it in the page's storage, which replaces the one of that
// name, and offers it for download. When the browser refuses to keep it (storage full or turned off), the
// save fails with the browser's reason, and the core reports it as it reports a full disk.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "seams/score_folder.h"

namespace manyfold {

class BrowserFolder : public ScoreFolder {
 public:
  const std::string& path() const override { return path_; }
  CreatedFile createTemporary(const std::string& name) override;
  Status renameOver(const std::string& from, const std::string& to) override;
  // The page's storage keeps one file per name, as renameOver gives it.
  Status renameNew(const std::string& from, const std::string& to) override { return renameOver(from, to); }
  // The page's storage keeps a file whole once it has taken it: there is nothing more to wait for.
  Status flushFolder() override { return Status::success(); }
  void remove(const std::string& name) override;
  // The page's storage names each kept file itself, so no name of it is ever taken here.
  StoredFile read(const std::string& /*name*/, std::size_t /*limit*/) override { return {}; }
  std::vector<std::string> names(std::string_view /*prefix*/, std::size_t /*limit*/) override { return {}; }
  std::optional<std::chrono::seconds> age(const std::string& /*name*/) override { return std::nullopt; }

 private:
  std::string path_ = "THE PAGE'S STORAGE";
  std::map<std::string, std::string> drafts_;  // the files being written, by their temporary names
};

}  // namespace manyfold
