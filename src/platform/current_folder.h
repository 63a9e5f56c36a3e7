#pragma once
// The score files' folder on disk: the current folder (tests name another). A file is never written in
// place: it is created new under a temporary name beside the old one, flushed to disk and renamed over it.
#include <string>
#include <utility>

#include "seams/score_folder.h"

namespace manyfold {

class CurrentFolder : public ScoreFolder {
 public:
  explicit CurrentFolder(std::string folder = ".") : folder_(std::move(folder)) {}

  CreatedFile createTemporary(const std::string& name) override;
  std::optional<std::string> renameOver(const std::string& from, const std::string& to) override;
  void remove(const std::string& name) override;

 private:
  std::string pathOf(const std::string& name) const { return folder_ + "/" + name; }
  void flushFolder() const;

  std::string folder_;
};

}  // namespace manyfold
