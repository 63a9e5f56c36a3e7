#pragma once
// The score files' folder on disk: the current folder.
#include "scorefile/seams.h"

namespace manyfold {

class CurrentFolder : public ScoreFolder {
 public:
  std::optional<std::string> replaceFile(const std::string& name, std::string_view bytes) override;
};

}  // namespace manyfold
