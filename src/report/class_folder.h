#pragma once
// Reading a folder of score files: every file whose name ends in ".KVX", in any case, is read (never
// written) and parsed; a file that is not a score file is kept aside with the reason, and the others are
// still read.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bank/item_bank.h"
#include "report/class_figures.h"

namespace manyfold {

struct SkippedFile {
  std::string fileName;
  std::string reason;
  friend bool operator==(const SkippedFile&, const SkippedFile&) = default;
};

struct ClassFolder {
  std::vector<ClassFile> files;  // in the order of their names
  std::vector<SkippedFile> skipped;
};

// Whether the name is a score file's: it ends in ".KVX", in any case (".KVX" alone included).
bool isScoreFileName(std::string_view name);

// The score files of `folder`, or why the folder cannot be read.
ReadResult<ClassFolder> readClassFolder(const std::filesystem::path& folder, const ItemBank& bank);

}  // namespace manyfold
