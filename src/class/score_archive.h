#pragma once
// Every score file of the class folder as one zip archive for the teacher: the files of the folder under
// their names and with their times, the earlier lessons under "earlier/". Made in memory with libzip;
// nothing is written.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace manyfold {

struct ArchivedFile {
  std::string name;  // as it stands in the archive
  std::string bytes;
  std::time_t changed = 0;  // when the file was last changed (its save), kept in the archive
};

// The score files (names ending in ".KVX", in any case) of the folder and of its "earlier" subfolder.
std::vector<ArchivedFile> classScoreFiles(const std::filesystem::path& folder);

// The zip archive of `files`, or nothing when libzip fails.
std::optional<std::string> zipArchive(const std::vector<ArchivedFile>& files);

// The archive's name for the folder's last part and the day: "7b-2026-12-30.zip"; a character a file name
// should not hold becomes "_", and a folder without a usable name gives "scores-2026-12-30.zip".
std::string archiveName(const std::filesystem::path& folder, const std::string& day);

}  // namespace manyfold
