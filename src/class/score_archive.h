#pragma once
// Every score file of the class folder as one zip archive for the teacher: the files of the folder under
// their names, the earlier lessons under "earlier/". Made in memory with libzip; nothing is written.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace manyfold {

struct ArchivedFile {
  std::string name;  // as it stands in the archive
  std::string bytes;
};

// The score files (names ending in ".KVX", in any case) of the folder and of its "earlier" subfolder.
std::vector<ArchivedFile> classScoreFiles(const std::filesystem::path& folder);

// The zip archive of `files`, or nothing when libzip fails.
std::optional<std::string> zipArchive(const std::vector<ArchivedFile>& files);

// A signature of the folder's score files (names, sizes, times of change) that changes whenever one does.
std::string folderSignature(const std::filesystem::path& folder);

}  // namespace manyfold
