// The zip of the class folder: every score file with its time, the earlier lessons under "earlier/", nothing
// else; and its name.
#include "class/score_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <map>

#include "harness/temporary_folder.h"

namespace {

// The helpers read an archive back with libzip straight from memory, so the tests check what an
// unzip program would find and not how the zip was built. The archive tests fill a temporary
// folder, pass the list from classScoreFiles to zipArchive and compare the entries by name. An
// archive that cannot be opened gives an empty map, which fails those comparisons.
std::map<std::string, std::string> unzipped(const std::string& archive) {
  std::map<std::string, std::string> files;
  zip_error_t error;
  // The 0 leaves the buffer with the caller: libzip reads from the string itself, so it must
  // outlive the zip handle.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (zip == nullptr) return files;
  for (zip_int64_t index = 0; index < zip_get_num_entries(zip, 0); ++index) {
    zip_stat_t stat;
    zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat);
    // The size is the uncompressed one, so a single read takes the whole entry.
    std::string bytes(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
    zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    files[stat.name] = bytes;
  }
  // Closing also frees the source, which the zip took over when it opened.
  zip_close(zip);
  return files;
}

std::map<std::string, std::time_t> unzippedTimes(const std::string& archive) {
  std::map<std::string, std::time_t> times;
  zip_error_t error;
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (zip == nullptr) return times;
  for (zip_int64_t index = 0; index < zip_get_num_entries(zip, 0); ++index) {
    zip_stat_t stat;
    zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat);
    times[stat.name] = stat.mtime;
  }
  zip_close(zip);
  return times;
}

TEST(ScoreArchiveTest, TheZipHoldsEveryScoreFileAndNothingElse) {
  const manyfold::testing::TemporaryFolder folder("archive");
  // An ofstream does not create folders, so this comes before the write into it.
  std::filesystem::create_directory(folder.path() / "earlier");
  std::ofstream(folder.path() / "CBRENAX.KVX") << "one";
  // The ending in small letters counts as a score file too.
  std::ofstream(folder.path() / "CBRENAX-2.kvx") << "two";
  std::ofstream(folder.path() / "earlier" / "CBRENAX.KVX") << "before";
  std::ofstream(folder.path() / "notes.txt") << "private";
  // The link has a score file's ending but is expected to stay out: the name alone does not make
  // an entry.
  std::filesystem::create_symlink("/etc/passwd", folder.path() / "LINK.KVX");
  const std::optional<std::string> archive = manyfold::zipArchive(manyfold::classScoreFiles(folder.path()));
  ASSERT_TRUE(archive);
  const std::map<std::string, std::string> expected{
      {"CBRENAX-2.kvx", "two"}, {"CBRENAX.KVX", "one"}, {"earlier/CBRENAX.KVX", "before"}};
  EXPECT_EQ(unzipped(*archive), expected);
}

// Each entry keeps the time its file was saved, not the time of the download.
TEST(ScoreArchiveTest, EachEntryKeepsItsFilesTime) {
  const manyfold::testing::TemporaryFolder folder("archive");
  std::ofstream(folder.path() / "CBRENAX.KVX") << "one";
  std::ofstream(folder.path() / "CZOE.KVX") << "two";
  const auto saved = std::filesystem::file_time_type::clock::now() - std::chrono::hours(26);
  // Set after the stream has closed, because a later write would renew the time.
  std::filesystem::last_write_time(folder.path() / "CBRENAX.KVX", saved);
  const std::optional<std::string> archive = manyfold::zipArchive(manyfold::classScoreFiles(folder.path()));
  ASSERT_TRUE(archive);
  const std::map<std::string, std::time_t> times = unzippedTimes(*archive);
  // The file clock may count from another epoch, so the time is converted before it is compared.
  const auto savedSeconds = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(saved));
  // A zip keeps local time to two seconds.
  EXPECT_NEAR(static_cast<double>(times.at("CBRENAX.KVX")), static_cast<double>(savedSeconds), 2.0);
  EXPECT_NEAR(static_cast<double>(times.at("CZOE.KVX")), static_cast<double>(std::time(nullptr)), 60.0);
}

TEST(ScoreArchiveTest, TheZipIsNamedAfterTheFolderAndTheDay) {
  struct Case {
    const char* folder;
    const char* name;
  };
  // Each space or quote becomes one underscore, so the space and quote before B give two. A path
  // without a usable last part, "/" or "..", falls back to "scores".
  for (const Case& c :
       {Case{"/home/teacher/class/7b", "7b-2026-12-30.zip"}, Case{"/home/teacher/class/7b/", "7b-2026-12-30.zip"},
        Case{"/srv/Class 7 \"B\"", "Class_7__B_-2026-12-30.zip"}, Case{"/", "scores-2026-12-30.zip"},
        Case{"/srv/..", "scores-2026-12-30.zip"}}) {
    EXPECT_EQ(manyfold::archiveName(c.folder, "2026-12-30"), c.name) << c.folder;
  }
}

}  // namespace
