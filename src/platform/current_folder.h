#pragma once
// The score files' folder on disk: the current folder unless another is named. A file is never written in
// place: it is created new under a temporary name beside the old one, flushed to disk and renamed over it.
// The folder is kept by its absolute path, not by a handle, so that a folder removed and made again (a USB
// stick pulled and put back, a share mounted again) takes the next save.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "seams/score_folder.h"

namespace manyfold {

// `folder` as an absolute path, read from `workingFolder` when it is relative; "." and ".." are resolved as
// names, so "." gives the working folder itself.
std::string absoluteFolderPath(std::string_view workingFolder, std::string_view folder);

class CurrentFolder : public ScoreFolder {
 public:
  // A relative `folder` is resolved against the working folder once, now.
  explicit CurrentFolder(const std::string& folder = ".");

  const std::string& path() const override { return folder_; }
  CreatedFile createTemporary(const std::string& name) override;
  Status renameOver(const std::string& from, const std::string& to) override;
  Status renameNew(const std::string& from, const std::string& to) override;
  Status flushFolder() override;
  void remove(const std::string& name) override;
  StoredFile read(const std::string& name, std::size_t limit) override;
  std::vector<std::string> names(std::string_view prefix, std::size_t limit) override;
  std::optional<std::chrono::seconds> age(const std::string& name) override;

 private:
  std::string pathOf(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
};

// A write past the process's limit on file size raises SIGXFSZ, whose default ends the program and loses the
// lesson. Ignored, the write fails with "File too large" and the save reports it like a full disk. For main,
// before any front end starts; a program started in this one's place gets the default back.
void ignoreFileSizeSignal();

}  // namespace manyfold
