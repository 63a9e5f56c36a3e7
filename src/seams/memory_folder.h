#pragma once
// The score folder's in-memory twin: its files are a map that a test reads directly, and the faults of a
// real disk (read-only, full, a failing flush or rename) can be switched on one by one.
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "seams/score_folder.h"

namespace manyfold {

class MemoryFolder : public ScoreFolder {
 public:
  std::map<std::string, std::string> files;
  std::optional<std::string> createFailure;  // creating a file fails, as in a read-only folder
  std::optional<std::size_t> freeBytes;      // the disk is full once this many more bytes are written
  std::optional<std::string> flushFailure;
  std::optional<std::string> renameFailure;

  CreatedFile createTemporary(const std::string& name) override;
  std::optional<std::string> renameOver(const std::string& from, const std::string& to) override;
  void remove(const std::string& name) override;
};

}  // namespace manyfold
