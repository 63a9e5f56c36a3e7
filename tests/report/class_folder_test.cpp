// Reading a folder on disk: which names are score files, and files that are not plain files, which are
// never opened for a wait.
#include "report/class_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/temporary_folder.h"

namespace manyfold {
namespace {

TEST(IsScoreFileNameTest, EndsInKvxInAnyCase) {
  for (const char* name : {"CBRENAX.KVX", "BAL.KVX", ".KVX", "cbrenax.kvx", "Bal.Kvx", "A B.KVX"}) {
    EXPECT_TRUE(isScoreFileName(name)) << name;
  }
  for (const char* name : {"", "KVX", "BAL.KVX.saving-12", ".BAL.KVX.saving-3", "BAL.KV", "BAL.TXT", "BALKVX"}) {
    EXPECT_FALSE(isScoreFileName(name)) << name;
  }
}

TEST(ReadClassFolderTest, OnlyPlainFilesAreReadAndAMissingFolderSaysWhy) {
  testing::TemporaryFolder folder("manyfold-class");
  std::filesystem::create_directory(folder.path() / "FOLDER.KVX");
  ASSERT_EQ(::mkfifo((folder.path() / "PIPE.KVX").c_str(), 0600), 0);
  std::ofstream(folder.path() / "NOTES.TXT") << "not a score file's name";
  ItemBank bank;
  loadItemBank(bank);
  const ReadResult<ClassFolder> read = readClassFolder(folder.path(), bank);
  ASSERT_TRUE(read.value) << read.problem;
  EXPECT_TRUE(read.value->students.empty());
  EXPECT_EQ(read.value->filesRead, 0);
  EXPECT_EQ(read.value->skipped,
            (std::vector<SkippedFile>{{"FOLDER.KVX", "a folder, not a file"}, {"PIPE.KVX", "not a plain file"}}));

  const ReadResult<ClassFolder> missing = readClassFolder(folder.path() / "missing", bank);
  EXPECT_FALSE(missing.value);
  EXPECT_EQ(missing.problem, "No such file or directory");
}

}  // namespace
}  // namespace manyfold
