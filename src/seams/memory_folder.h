#pragma once
// The score folder's in-memory twin: its files are a map that a test reads directly, and the faults of a
// real disk (read-only, full, a failing flush, rename or flush of the folder) can be switched on one by one.
// Files of another account in a sticky folder refuse to be replaced, as on a disk.
#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "seams/score_folder.h"

namespace manyfold {

class MemoryFolder : public ScoreFolder {
 public:
  std::map<std::string, std::string> files;
  std::optional<Status> createFailure;   // creating a file fails, as in a read-only folder
  std::optional<std::size_t> freeBytes;  // the disk is full once this many more bytes are written
  std::optional<Status> flushFailure;
  std::optional<Status> renameFailure;
  std::optional<Status> folderFlushFailure;  // the rename is done, but not known to be safe on the disk
  std::string folderPath = "/school/class";
  std::map<std::string, std::chrono::seconds> ages;  // how long ago a file was changed; now when not given
  std::set<std::string> othersFiles;                 // owned by another account in a sticky folder: not to be replaced
  // Files that another computer saves into the folder just before this one's next new name is given.
  std::map<std::string, std::string> savedMeanwhile;

  const std::string& path() const override { return folderPath; }
  CreatedFile createTemporary(const std::string& name) override;
  Status renameOver(const std::string& from, const std::string& to) override;
  Status renameNew(const std::string& from, const std::string& to) override;
  Status flushFolder() override { return folderFlushFailure.value_or(Status::success()); }
  void remove(const std::string& name) override;
  StoredFile read(const std::string& name, std::size_t limit) override;
  std::vector<std::string> names(std::string_view prefix, std::size_t limit) override;
  std::optional<std::chrono::seconds> age(const std::string& name) override;
};

}  // namespace manyfold
