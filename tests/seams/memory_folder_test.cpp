// The score folder's twin: new files under fresh temporary names, renames that replace, each of the faults a
// real disk has, one at a time, and what a power cut leaves: only what was flushed.
#include "seams/memory_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/result_printing.h"

namespace manyfold {
namespace {

using Files = std::map<std::string, std::string>;
// Comparing with this instead of asking ok() lets a failed expectation print the code and message
// it got.
const Status kDone = Status::success();

// Two temporary files for the same target are open at once, so their names have to differ or one
// would overwrite the other.
TEST(MemoryFolder, ANewFileIsWrittenUnderAFreshNameAndRenamedOverTheOldOne) {
  MemoryFolder folder;
  folder.files["BAL.KVX"] = "OLD";
  CreatedFile first = folder.createTemporary("BAL.KVX");
  CreatedFile second = folder.createTemporary("BAL.KVX");
  ASSERT_TRUE(first && second);
  NewFile& file = **first;
  EXPECT_NE(file.name(), (*second)->name());
  EXPECT_FALSE(folder.files.contains(std::string(file.name()).append("x")));
  // Writes append: "NE" and then "W" make "NEW".
  EXPECT_EQ(file.write("NE"), kDone);
  EXPECT_EQ(file.write("W"), kDone);
  EXPECT_EQ(file.flushAndClose(), kDone);
  EXPECT_EQ(folder.renameOver(file.name(), "BAL.KVX"), kDone);
  // Temporary files stand in the same map as the finished ones, so the unused second one must go
  // before the whole map is compared.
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
  // Of the 5 free bytes ABC takes 3, so D and E still fit and F does not. A failed write can
  // therefore leave part of its bytes in the file.
  EXPECT_EQ(file.write("DEFG"), Status(ResultCode::NoSpace, "No space left on device"));
  EXPECT_EQ(folder.files.at(file.name()), "ABCDE");
  EXPECT_EQ(folder.freeBytes, 0u);
}

TEST(MemoryFolder, EachFaultFailsItsOwnStep) {
  // A refused creation carries its reason in the result and leaves no file behind.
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
  // The rename is tried even though the flush failed, which shows that each step reports its own
  // fault.
  EXPECT_EQ(failing.renameOver((*created)->name(), "BAL.KVX"), Status(ResultCode::Failed, "Is a directory"));
  EXPECT_FALSE(failing.files.contains("BAL.KVX"));

  MemoryFolder unflushed;
  // A folder flush that fails comes after the rename and does not undo it, so the new name is
  // already visible.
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
  // The limit of 4 cuts the six bytes to "ABCD", and the file still counts as readable.
  const StoredFile bal = folder.read("BAL.KVX", 4);
  EXPECT_TRUE(bal.exists && bal.readable && bal.mayReplace);
  EXPECT_EQ(bal.bytes, "ABCD");
  EXPECT_FALSE(folder.read("GONE.KVX", 4).exists);
  EXPECT_FALSE(folder.read("CBRENAX.KVX", 10).mayReplace);
  // The first argument is a prefix, and an empty one matches every name; the second limits how
  // many names come back.
  EXPECT_EQ(folder.names("", 10), (std::vector<std::string>{"BAL.KVX", "CBRENAX.KVX"}));
  EXPECT_EQ(folder.names("C", 10), (std::vector<std::string>{"CBRENAX.KVX"}));
  EXPECT_EQ(folder.names("", 1).size(), 1u);
  EXPECT_EQ(folder.age("BAL.KVX"), std::chrono::seconds{90});
  // A file with no age set is 0 seconds old, while a missing file has no age at all.
  EXPECT_EQ(folder.age("CBRENAX.KVX"), std::chrono::seconds{0});
  EXPECT_EQ(folder.age("GONE.KVX"), std::nullopt);

  // A temporary file can be made for another account's name; it is the rename over that file that
  // is refused.
  CreatedFile created = folder.createTemporary("CBRENAX.KVX");
  EXPECT_EQ(folder.renameOver((*created)->name(), "CBRENAX.KVX"),
            Status(ResultCode::NotPermitted, "Operation not permitted"));
  EXPECT_EQ(folder.files.at("CBRENAX.KVX"), "THEIRS");
}

// Writes a new file under a temporary name with the steps that are asked for, and gives it the name `name`.
struct Steps {
  // Switching a step off skips only that step, and the later ones still run. This is how a case
  // can rename a file that was never flushed.
  bool flushFile = true;
  bool rename = true;
  bool flushFolder = true;
};
// A failed ASSERT returns from this function only, so the calling test goes on. A PowerCut thrown
// by the folder passes through to the caller.
void putFile(MemoryFolder& folder, const std::string& name, const std::string& bytes, Steps steps) {
  CreatedFile created = folder.createTemporary(name);
  ASSERT_TRUE(created);
  NewFile& file = **created;
  const std::string temporary = file.name();
  ASSERT_EQ(file.write(bytes), kDone);
  if (steps.flushFile) {
    ASSERT_EQ(file.flushAndClose(), kDone);
  }
  if (steps.rename) {
    ASSERT_EQ(folder.renameOver(temporary, name), kDone);
  }
  if (steps.flushFolder) {
    ASSERT_EQ(folder.flushFolder(), kDone);
  }
}

TEST(MemoryFolderCrash, OnlyWhatWasFlushedOutlivesACrash) {
  struct Case {
    std::string what;
    Steps steps;
    Files afterCrash;
  };
  const Case cases[] = {
      {"every step", {}, {{"BAL.KVX", "NEW"}, {"CBRENAX.KVX", "THEIRS"}}},
      {"the folder not flushed after the rename: the old file is back",
       {.flushFolder = false},
       {{"BAL.KVX", "OLD"}, {"CBRENAX.KVX", "THEIRS"}}},
      {"the file not flushed before the rename: the name holds a file without its bytes",
       {.flushFile = false},
       {{"BAL.KVX", ""}, {"CBRENAX.KVX", "THEIRS"}}},
      {"not renamed, the folder flushed: the temporary file stays, and the old one",
       {.rename = false},
       {{".BAL.KVX.saving", "NEW"}, {"BAL.KVX", "OLD"}, {"CBRENAX.KVX", "THEIRS"}}},
      {"nothing made safe",
       {.flushFile = false, .flushFolder = false},
       {{"BAL.KVX", "OLD"}, {"CBRENAX.KVX", "THEIRS"}}},
  };
  for (const Case& c : cases) {
    MemoryFolder folder;
    // Files put straight into the map count as already safe on the disk, which is why "OLD" can
    // come back after a crash.
    folder.files = {{"BAL.KVX", "OLD"}, {"CBRENAX.KVX", "THEIRS"}};
    putFile(folder, "BAL.KVX", "NEW", c.steps);
    folder.crash();
    EXPECT_EQ(folder.files, c.afterCrash) << c.what;
  }
}

TEST(MemoryFolderCrash, ARemovalOrAFileTakenOutOfTheMapLastsOnlyOnceTheFolderIsFlushed) {
  MemoryFolder folder;
  folder.files = {{"BAL.KVX", "OLD"}, {"CBRENAX.KVX", "THEIRS"}, {"NOTES", "N"}};
  // Without a folder flush this removal is undone by the crash, and the file is back with its old
  // bytes.
  folder.remove("BAL.KVX");
  folder.files.erase("NOTES");  // by the test itself: gone for good
  folder.crash();
  EXPECT_EQ(folder.files, (Files{{"BAL.KVX", "OLD"}, {"CBRENAX.KVX", "THEIRS"}}));
  folder.remove("BAL.KVX");
  EXPECT_EQ(folder.flushFolder(), kDone);
  folder.crash();
  EXPECT_EQ(folder.files, (Files{{"CBRENAX.KVX", "THEIRS"}}));
}

// Runs the same five operations for each failing position, once with a single failure and once
// with a lasting one, and compares the whole list of outcomes.
TEST(MemoryFolderCrash, EachOperationIsCountedAndTheChosenOneFailsOnceOrForGood) {
  const Status broken{ResultCode::Failed, "Input/output error"};
  // create, write, flush, rename, flush the folder: operations 1 to 5.
  for (int failing = 1; failing <= 5; ++failing) {
    for (const bool stays : {false, true}) {
      MemoryFolder folder;
      folder.files["BAL.KVX"] = "OLD";
      folder.failingOperation = failing;
      folder.failureStays = stays;
      std::vector<Status> outcomes;
      CreatedFile created = folder.createTemporary("BAL.KVX");
      outcomes.push_back(created.status());
      // When creation fails there is no file to go on with, so that run has one outcome and one
      // counted operation instead of five.
      if (created) {
        outcomes.push_back((*created)->write("NEW"));
        outcomes.push_back((*created)->flushAndClose());
        outcomes.push_back(folder.renameOver((*created)->name(), "BAL.KVX"));
        outcomes.push_back(folder.flushFolder());
      }
      std::vector<Status> expected;
      for (int operation = 1; operation <= (failing == 1 ? 1 : 5); ++operation) {
        // With operation 3 failing, a single failure gives done, done, broken, done, done; a
        // lasting one gives done, done, broken, broken, broken.
        expected.push_back(operation == failing || (stays && operation > failing) ? broken : kDone);
      }
      EXPECT_EQ(outcomes, expected) << "operation " << failing << (stays ? " and after" : " alone");
      // A failed operation is counted like one that worked.
      EXPECT_EQ(folder.operations, failing == 1 ? 1 : 5);
    }
  }
  MemoryFolder folder;
  folder.files["BAL.KVX"] = "OLD";
  folder.failingOperation = 1;
  folder.failureStays = true;
  // The removal is operation 1, so it fails and the lasting failure begins. From then on the file
  // is seen to exist but cannot be read, and listings and ages come back empty.
  folder.remove("BAL.KVX");
  EXPECT_EQ(folder.read("BAL.KVX", 10).readable, false);
  EXPECT_TRUE(folder.read("BAL.KVX", 10).exists);
  EXPECT_TRUE(folder.names("", 10).empty());
  EXPECT_EQ(folder.age("BAL.KVX"), std::nullopt);
  EXPECT_EQ(folder.files, (Files{{"BAL.KVX", "OLD"}}));
}

TEST(MemoryFolderCrash, APowerCutAfterAnOperationCrashesTheFolderAndGoesNoFurther) {
  for (int cut = 1; cut <= 5; ++cut) {
    MemoryFolder folder;
    folder.files["BAL.KVX"] = "OLD";
    folder.powerCutAfter = cut;
    // The cut comes after the operation has taken effect, so even a cut after the fifth and last
    // step throws.
    EXPECT_THROW(putFile(folder, "BAL.KVX", "NEW", {}), PowerCut) << cut;
    EXPECT_EQ(folder.operations, cut);
    // Only the folder flush, operation 5, makes the rename last. After a cut at 4 the rename had
    // been done, yet the crash brings "OLD" back, and no temporary file remains.
    EXPECT_EQ(folder.files, (Files{{"BAL.KVX", cut == 5 ? "NEW" : "OLD"}})) << cut;
  }
}

}  // namespace
}  // namespace manyfold
