// The zip of the class folder: every score file, the earlier lessons under "earlier/", nothing else.
#include "class/score_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <map>

#include "harness/temporary_folder.h"

namespace {

// Fills small folders and checks the zip and the signature made from them. The zip is read back by
// unzipped, which uses libzip to turn the archive into a map from entry name to bytes, so a test
// can compare names and contents at once whatever the order of the entries. An archive that does
// not open gives an empty map.
std::map<std::string, std::string> unzipped(const std::string& archive) {
  std::map<std::string, std::string> files;
  zip_error_t error;
  // The 0 tells libzip not to free the buffer: it still belongs to archive, which must outlive the
  // opened zip.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (zip == nullptr) return files;
  for (zip_int64_t index = 0; index < zip_get_num_entries(zip, 0); ++index) {
    zip_stat_t stat;
    zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat);
    std::string bytes(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
    zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    files[stat.name] = bytes;
  }
  zip_close(zip);
  return files;
}

TEST(ScoreArchiveTest, TheZipHoldsEveryScoreFileAndNothingElse) {
  const manyfold::testing::TemporaryFolder folder("archive");
  std::filesystem::create_directory(folder.path() / "earlier");
  std::ofstream(folder.path() / "CBRENAX.KVX") << "one";
  // The ending in small letters counts as a score file too, while notes.txt must stay out.
  std::ofstream(folder.path() / "CBRENAX-2.kvx") << "two";
  std::ofstream(folder.path() / "earlier" / "CBRENAX.KVX") << "before";
  std::ofstream(folder.path() / "notes.txt") << "private";
  // Has the right ending but is a link to a file outside the folder. Following it would put that
  // file's contents into the zip.
  std::filesystem::create_symlink("/etc/passwd", folder.path() / "LINK.KVX");
  const std::optional<std::string> archive = manyfold::zipArchive(manyfold::classScoreFiles(folder.path()));
  ASSERT_TRUE(archive);
  const std::map<std::string, std::string> expected{
      {"CBRENAX-2.kvx", "two"}, {"CBRENAX.KVX", "one"}, {"earlier/CBRENAX.KVX", "before"}};
  EXPECT_EQ(unzipped(*archive), expected);
}

TEST(ScoreArchiveTest, TheSignatureChangesWhenAFileDoes) {
  const manyfold::testing::TemporaryFolder folder("archive");
  const std::string empty = manyfold::folderSignature(folder.path());
  std::ofstream(folder.path() / "CBRENAX.KVX") << "one";
  const std::string one = manyfold::folderSignature(folder.path());
  EXPECT_NE(one, empty);
  // Grows the file from 3 bytes to 8, so its size differs even if both writes fall within one tick
  // of the file clock. The temporary stream closes at the end of the statement, before the
  // signature is taken.
  std::ofstream(folder.path() / "CBRENAX.KVX") << "one more";
  EXPECT_NE(manyfold::folderSignature(folder.path()), one);
}

}  // namespace
