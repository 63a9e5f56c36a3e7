// The score folder's twin: new files under fresh temporary names, renames that replace, and each of the
// faults a real disk has, one at a time.
#include "seams/memory_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace manyfold {
namespace {

using Files = std::map<std::string, std::string>;

TEST(MemoryFolder, ANewFileIsWrittenUnderAFreshNameAndRenamedOverTheOldOne) {
  MemoryFolder folder;
  folder.files["BAL.KVX"] = "OLD";
  CreatedFile first = folder.createTemporary("BAL.KVX");
  CreatedFile second = folder.createTemporary("BAL.KVX");
  ASSERT_TRUE(first.file && second.file);
  EXPECT_NE(first.file->name(), second.file->name());
  EXPECT_FALSE(folder.files.contains(std::string(first.file->name()).append("x")));
  EXPECT_EQ(first.file->write("NE"), std::nullopt);
  EXPECT_EQ(first.file->write("W"), std::nullopt);
  EXPECT_EQ(first.file->flushAndClose(), std::nullopt);
  EXPECT_EQ(folder.renameOver(first.file->name(), "BAL.KVX"), std::nullopt);
  folder.remove(second.file->name());
  EXPECT_EQ(folder.files, (Files{{"BAL.KVX", "NEW"}}));
  EXPECT_EQ(folder.renameOver("GONE.KVX", "BAL.KVX"), "No such file or directory");
}

TEST(MemoryFolder, AFullDiskTakesWhatFitsBeforeItSaysSo) {
  MemoryFolder folder;
  folder.freeBytes = 5;
  CreatedFile created = folder.createTemporary("BAL.KVX");
  EXPECT_EQ(created.file->write("ABC"), std::nullopt);
  EXPECT_EQ(created.file->write("DEFG"), "No space left on device");
  EXPECT_EQ(folder.files.at(created.file->name()), "ABCDE");
  EXPECT_EQ(folder.freeBytes, 0u);
}

TEST(MemoryFolder, EachFaultFailsItsOwnStep) {
  MemoryFolder readOnly;
  readOnly.createFailure = "Read-only file system";
  const CreatedFile refused = readOnly.createTemporary("BAL.KVX");
  EXPECT_EQ(refused.file, nullptr);
  EXPECT_EQ(refused.failure, "Read-only file system");
  EXPECT_TRUE(readOnly.files.empty());

  MemoryFolder failing;
  failing.flushFailure = "Input/output error";
  failing.renameFailure = "Is a directory";
  CreatedFile created = failing.createTemporary("BAL.KVX");
  EXPECT_EQ(created.file->flushAndClose(), "Input/output error");
  EXPECT_EQ(failing.renameOver(created.file->name(), "BAL.KVX"), "Is a directory");
  EXPECT_FALSE(failing.files.contains("BAL.KVX"));

  MemoryFolder unflushed;
  unflushed.folderFlushFailure = "Input/output error";
  CreatedFile renamed = unflushed.createTemporary("BAL.KVX");
  EXPECT_EQ(unflushed.renameOver(renamed.file->name(), "BAL.KVX"), std::nullopt);
  EXPECT_EQ(unflushed.flushFolder(), "Input/output error");
  EXPECT_TRUE(unflushed.files.contains("BAL.KVX")) << "the rename stands";
  EXPECT_EQ(MemoryFolder{}.flushFolder(), std::nullopt);
}

}  // namespace
}  // namespace manyfold
