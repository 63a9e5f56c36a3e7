// The archive is built in a libzip buffer source kept past zip_close, then read back out of it.
#include "class/score_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "report/class_folder.h"
#include "scorefile/lesson_save.h"

namespace manyfold {

namespace {

struct ArchiveEntry {
  std::filesystem::path path;
  std::string name;
};

// The score files of one folder, by name, skipping links and anything that is not a plain file.
std::vector<ArchiveEntry> scoreFilesIn(const std::filesystem::path& folder, const std::string& prefix) {
  std::vector<ArchiveEntry> entries;
  std::error_code failure;
  // The iterator and the checks report into one error code instead of throwing. A folder that is
  // not there gives the end at once, so the list is empty, and each increment overwrites what a
  // check on the last entry left there.
  for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    const std::string name = entry->path().filename().string();
    // is_regular_file follows links and accepts a link to a plain file, so links need a check of
    // their own.
    if (!isScoreFileName(name) || !entry->is_regular_file(failure) || entry->is_symlink(failure)) continue;
    entries.push_back({entry->path(), prefix + name});
  }
  std::sort(entries.begin(), entries.end(),
            [](const ArchiveEntry& one, const ArchiveEntry& other) { return one.name < other.name; });
  return entries;
}

// The two lists are sorted apart, so the folder's own files come first and the earlier lessons
// follow; without the subfolder the second list is empty.
std::vector<ArchiveEntry> allScoreFiles(const std::filesystem::path& folder) {
  std::vector<ArchiveEntry> entries = scoreFilesIn(folder, "");
  std::vector<ArchiveEntry> earlier = scoreFilesIn(folder / kEarlierFolder, std::string(kEarlierFolder) + "/");
  entries.insert(entries.end(), earlier.begin(), earlier.end());
  return entries;
}

struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

}  // namespace

std::vector<ArchivedFile> classScoreFiles(const std::filesystem::path& folder) {
  std::vector<ArchivedFile> files;
  for (const ArchiveEntry& entry : allScoreFiles(folder)) {
    std::ifstream file(entry.path, std::ios::binary);
    struct stat status {};
    // A file that has gone since the listing, or cannot be opened, is left out and the others
    // still go in.
    if (!file || ::stat(entry.path.c_str(), &status) != 0) continue;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    files.push_back({entry.name, std::move(bytes).str(), status.st_mtime});
  }
  return files;
}

std::optional<std::string> zipArchive(const std::vector<ArchivedFile>& files) {
  zip_error_t error;
  zip_error_init(&error);
  // After zip_source_keep there are two references: this pointer's, for reading the archive back,
  // and one that zip_open_from_source takes over when it succeeds. When it fails it takes nothing,
  // so that branch frees the second by hand.
  std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  zip_error_fini(&error);
  if (!buffer) return std::nullopt;
  zip_source_keep(buffer.get());  // kept past zip_close, which writes the archive into it
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, nullptr);
  if (archive == nullptr) {
    zip_source_free(buffer.get());
    return std::nullopt;
  }
  for (const ArchivedFile& file : files) {
    // libzip makes no copy and reads these bytes at zip_close, so `files` must stay unchanged
    // until then. The source belongs to the archive once added; if adding fails it is still ours
    // to free.
    zip_source_t* bytes = zip_source_buffer(archive, file.bytes.data(), file.bytes.size(), 0);
    const zip_int64_t index = bytes == nullptr ? -1 : zip_file_add(archive, file.name.c_str(), bytes, ZIP_FL_ENC_GUESS);
    if (index < 0) {
      zip_source_free(bytes);
      zip_discard(archive);
      return std::nullopt;
    }
    if (file.changed > 0) zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), file.changed, 0);
  }
  if (zip_close(archive) != 0) {
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    zip_discard(archive);
    return std::nullopt;
  }
  if (zip_source_open(buffer.get()) != 0) return std::nullopt;
  std::string archived;
  if (zip_source_seek(buffer.get(), 0, SEEK_END) == 0) {
    const zip_int64_t size = zip_source_tell(buffer.get());
    // Reading starts at the current offset, which the size measurement left at the end.
    zip_source_seek(buffer.get(), 0, SEEK_SET);
    archived.resize(static_cast<std::size_t>(std::max<zip_int64_t>(size, 0)));
    if (size > 0 && zip_source_read(buffer.get(), archived.data(), static_cast<zip_uint64_t>(size)) != size)
      archived.clear();
  }
  zip_source_close(buffer.get());
  return archived;
}

std::string archiveName(const std::filesystem::path& folder, const std::string& day) {
  std::string name = folder.filename().string();
  // A path with a closing slash has no last part: "/class/7b/" gives "", and its parent
  // "/class/7b" gives "7b".
  if (name.empty()) name = folder.parent_path().filename().string();
  for (char& letter : name) {
    const bool plain = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ||
                       (letter >= '0' && letter <= '9') || letter == '-' || letter == '_' || letter == '.';
    if (!plain) letter = '_';
  }
  // Each byte is judged alone, so a folder named "é" in UTF-8 has become "__", which is as
  // unusable as "." or ".." and gives "scores".
  if (name.empty() || name.find_first_not_of("._") == std::string::npos) name = "scores";
  return name + "-" + day + ".zip";
}

}  // namespace manyfold
