// The score folder's twin: new files under fresh temporary names, renames that replace, and each of the
// faults a real disk has, one at a time.
#include "seams/memory_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "support/result_printing.h"

namespace manyfold {
namespace {

using Files = std::map<std::string, std::string>;
const Status kDone = Status::success();

TEST(MemoryFolder, ANewFileIsWrittenUnderAFreshNameAndRenamedOverTheOldOne) {
  MemoryFolder folder;
  folder.files["BAL.KVX"] = "OLD";
  CreatedFile first = folder.createTemporary("BAL.KVX");
  CreatedFile second = folder.createTemporary("BAL.KVX");
  ASSERT_TRUE(first && second);
  NewFile& file = **first;
  EXPECT_NE(file.name(), (*second)->name());
  EXPECT_FALSE(folder.files.contains(std::string(file.name()).append("x")));
  EXPECT_EQ(file.write("NE"), kDone);
  EXPECT_EQ(file.write("W"), kDone);
  EXPECT_EQ(file.flushAndClose(), kDone);
  EXPECT_EQ(folder.renameOver(file.name(), "BAL.KVX"), kDone);
  folder.remove((*second)->name());
  EXPECT_EQ(folder.files, (Files{{"BAL.KVX", "NEW"}}));
  EXPECT_EQ(folder.renameOver("GONE.KVX", "BAL.KVX"), Status(ResultCode::NotThere, "No such file or directory"));
}

TEST(MemoryFolder, AFullDiskTakesWhatFitsBeforeItSaysSo) {
  MemoryFolder folder;
  folder.freeBytes = 5;
  CreatedFile created = folder.createTemporary("BAL.KVX");
  NewFile& file = **created;
  EXPECT_EQ(file.write("ABC"), kDone);
  EXPECT_EQ(file.write("DEFG"), Status(ResultCode::NoSpace, "No space left on device"));
  EXPECT_EQ(folder.files.at(file.name()), "ABCDE");
  EXPECT_EQ(folder.freeBytes, 0u);
}

TEST(MemoryFolder, EachFaultFailsItsOwnStep) {
  MemoryFolder readOnly;
  readOnly.createFailure = Status{ResultCode::NotPermitted, "Read-only file system"};
  const CreatedFile refused = readOnly.createTemporary("BAL.KVX");
  EXPECT_EQ(refused.status(), Status(ResultCode::NotPermitted, "Read-only file system"));
  EXPECT_TRUE(readOnly.files.empty());

  MemoryFolder failing;
  failing.flushFailure = Status{ResultCode::Failed, "Input/output error"};
  failing.renameFailure = Status{ResultCode::Failed, "Is a directory"};
  CreatedFile created = failing.createTemporary("BAL.KVX");
  EXPECT_EQ((*created)->flushAndClose(), Status(ResultCode::Failed, "Input/output error"));
  EXPECT_EQ(failing.renameOver((*created)->name(), "BAL.KVX"), Status(ResultCode::Failed, "Is a directory"));
  EXPECT_FALSE(failing.files.contains("BAL.KVX"));

  MemoryFolder unflushed;
  unflushed.folderFlushFailure = Status{ResultCode::Failed, "Input/output error"};
  CreatedFile renamed = unflushed.createTemporary("BAL.KVX");
  EXPECT_EQ(unflushed.renameOver((*renamed)->name(), "BAL.KVX"), kDone);
  EXPECT_EQ(unflushed.flushFolder(), Status(ResultCode::Failed, "Input/output error"));
  EXPECT_TRUE(unflushed.files.contains("BAL.KVX")) << "the rename stands";
  EXPECT_EQ(MemoryFolder{}.flushFolder(), kDone);
}

TEST(MemoryFolder, FilesAreReadBoundedAndListedWithTheirAgesAndAnotherAccountsFileStays) {
  MemoryFolder folder;
  folder.files["BAL.KVX"] = "ABCDEF";
  folder.files["CBRENAX.KVX"] = "THEIRS";
  folder.ages["BAL.KVX"] = std::chrono::seconds{90};
  folder.othersFiles.insert("CBRENAX.KVX");
  const StoredFile bal = folder.read("BAL.KVX", 4);
  EXPECT_TRUE(bal.exists && bal.readable && bal.mayReplace);
  EXPECT_EQ(bal.bytes, "ABCD");
  EXPECT_FALSE(folder.read("GONE.KVX", 4).exists);
  EXPECT_FALSE(folder.read("CBRENAX.KVX", 10).mayReplace);
  EXPECT_EQ(folder.names("", 10), (std::vector<std::string>{"BAL.KVX", "CBRENAX.KVX"}));
  EXPECT_EQ(folder.names("C", 10), (std::vector<std::string>{"CBRENAX.KVX"}));
  EXPECT_EQ(folder.names("", 1).size(), 1u);
  EXPECT_EQ(folder.age("BAL.KVX"), std::chrono::seconds{90});
  EXPECT_EQ(folder.age("CBRENAX.KVX"), std::chrono::seconds{0});
  EXPECT_EQ(folder.age("GONE.KVX"), std::nullopt);

  CreatedFile created = folder.createTemporary("CBRENAX.KVX");
  EXPECT_EQ(folder.renameOver((*created)->name(), "CBRENAX.KVX"),
            Status(ResultCode::NotPermitted, "Operation not permitted"));
  EXPECT_EQ(folder.files.at("CBRENAX.KVX"), "THEIRS");
}

}  // namespace
}  // namespace manyfold
