// The safe replacement over a folder in memory: names that would leave the folder are refused, a save that
// fails at any step before the rename leaves the previous file whole and no temporary file behind, and one
// whose folder flush fails after it says so.
#include "scorefile/folder_save.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "seams/memory_folder.h"
#include "support/result_printing.h"

namespace {

using manyfold::MemoryFolder;
using manyfold::ResultCode;
using manyfold::Status;
const Status kSaved = Status::success();
using namespace std::string_literals;

// These lists refuse only a slash, a NUL byte, the empty name and the names "." and "..". Dots
// elsewhere, blanks and a backslash pass, so "..KVX" is an ordinary name though it begins with two
// dots.
TEST(CheckFileNameTest, OnlySingleFileNamesOfTheFolderPass) {
  for (const std::string& name : {"CBRENAX.KVX"s, ".KVX"s, "..KVX"s, "C..EV.KVX"s, "C  A.KVX"s, "c\\x.KVX"s}) {
    EXPECT_EQ(manyfold::checkFileName(name), kSaved) << name;
  }
  // The s suffix keeps the whole length of each literal. Without it "CAB\0CD.KVX" would end at its
  // NUL byte and reach the check as plain "CAB", leaving the NUL untested.
  for (const std::string& name : {"C/ETC/P.KVX"s, "../EVIL.KVX"s, "/KVX"s, "CAB\0CD.KVX"s, "."s, ".."s, ""s}) {
    EXPECT_EQ(manyfold::checkFileName(name).code(), ResultCode::Refused) << name;
  }
}

TEST(ReplaceInFolderTest, ANewFileHoldsExactlyTheBytes) {
  MemoryFolder folder;
  EXPECT_EQ(manyfold::replaceInFolder(folder, "BAL.KVX", "NEW\r\n"), kSaved);
  EXPECT_EQ(folder.files, (std::map<std::string, std::string>{{"BAL.KVX", "NEW\r\n"}}));
}

TEST(ReplaceInFolderTest, AnOldFileIsReplacedWhole) {
  MemoryFolder folder;
  // The old file is far longer than the new one, 3000 bytes against 5. Writing over it in place
  // without cutting it off would leave 2995 old bytes after the new ones, and the comparison below
  // would show them.
  folder.files["BAL.KVX"] = std::string(3000, 'O');
  EXPECT_EQ(manyfold::replaceInFolder(folder, "BAL.KVX", "NEW\r\n"), kSaved);
  EXPECT_EQ(folder.files, (std::map<std::string, std::string>{{"BAL.KVX", "NEW\r\n"}}));
}

TEST(ReplaceInFolderTest, ARefusedNameTouchesNothing) {
  MemoryFolder folder;
  folder.files["OLD.KVX"] = "OLD";
  EXPECT_EQ(manyfold::replaceInFolder(folder, "../EVIL.KVX", "NEW"),
            Status(ResultCode::Refused, "a file name may not hold \"/\""));
  EXPECT_EQ(folder.files, (std::map<std::string, std::string>{{"OLD.KVX", "OLD"}}));
}

TEST(ReplaceInFolderTest, AFailureAtAnyStepKeepsThePreviousFileWhole) {
  struct Case {
    std::string fault;
    std::function<void(MemoryFolder&)> arrange;
    Status reason;
  };
  // At 2000 bytes the save is larger than the 700 bytes free in the second case, so that write
  // runs out of room partway and not at its first byte.
  const std::string newBytes(2000, 'N');
  const Case cases[] = {
      {"read-only folder",
       [](MemoryFolder& f) {
         f.createFailure = Status{ResultCode::NotPermitted, "Read-only file system"};
       },
       {ResultCode::NotPermitted, "Read-only file system"}},
      {"disk fills in the middle of the write",
       [](MemoryFolder& f) { f.freeBytes = 700; },
       {ResultCode::NoSpace, "No space left on device"}},
      {"disk already full", [](MemoryFolder& f) { f.freeBytes = 0; }, {ResultCode::NoSpace, "No space left on device"}},
      {"flush to disk fails",
       [](MemoryFolder& f) {
         f.flushFailure = Status{ResultCode::Failed, "Input/output error"};
       },
       {ResultCode::Failed, "Input/output error"}},
      {"rename fails",
       [](MemoryFolder& f) {
         f.renameFailure = Status{ResultCode::Failed, "Is a directory"};
       },
       {ResultCode::Failed, "Is a directory"}},
  };
  for (const Case& c : cases) {
    MemoryFolder folder;
    folder.files["CBRENAX.KVX"] = "THE LAST GOOD FILE\r\n";
    c.arrange(folder);
    EXPECT_EQ(manyfold::replaceInFolder(folder, "CBRENAX.KVX", newBytes), c.reason) << c.fault;
    // The whole map is compared, not just the one file, so a temporary file left behind by the
    // failed step also fails the case.
    EXPECT_EQ(folder.files, (std::map<std::string, std::string>{{"CBRENAX.KVX", "THE LAST GOOD FILE\r\n"}})) << c.fault;
  }
}

// The rename is done when the folder's flush fails: the new file is in place and whole, but the save is not
// known to outlast a power cut, and is reported as failed.
TEST(ReplaceInFolderTest, AFailedFlushOfTheFolderLeavesTheNewFileWholeAndSaysWhatIsAtStake) {
  MemoryFolder folder;
  folder.files["CBRENAX.KVX"] = "THE LAST GOOD FILE\r\n";
  folder.folderFlushFailure = Status{ResultCode::Failed, "Input/output error"};
  // The flush's own code is passed on and its words come last, after a text that tells this
  // failure from those that leave the old file in place.
  EXPECT_EQ(manyfold::replaceInFolder(folder, "CBRENAX.KVX", "NEW\r\n"),
            Status(ResultCode::Failed, "the new file is in place but may not survive a power cut: Input/output error"));
  EXPECT_EQ(folder.files, (std::map<std::string, std::string>{{"CBRENAX.KVX", "NEW\r\n"}}));
}

TEST(ReplaceInFolderTest, ASaveThatFitsTheDiskExactlySucceeds) {
  MemoryFolder folder;
  // Five bytes are free for the five of "12345". A check that refused a write equal to the free
  // space would fail here.
  folder.freeBytes = 5;
  EXPECT_EQ(manyfold::replaceInFolder(folder, "BAL.KVX", "12345"), kSaved);
  EXPECT_EQ(folder.files, (std::map<std::string, std::string>{{"BAL.KVX", "12345"}}));
}

TEST(CheckFolderTakesFilesTest, AFolderThatTakesAFileIsLeftAsItWasAndOneThatDoesNotSaysWhy) {
  MemoryFolder folder;
  folder.files["CBRENAX.KVX"] = "OLD";
  EXPECT_EQ(manyfold::checkFolderTakesFiles(folder), kSaved);
  EXPECT_EQ(folder.files, (std::map<std::string, std::string>{{"CBRENAX.KVX", "OLD"}}));
  // The fault is set on the folder that has just passed, so the second check has to try the folder
  // again and can't rely on its first answer.
  folder.createFailure = Status{ResultCode::NotPermitted, "Read-only file system"};
  EXPECT_EQ(manyfold::checkFolderTakesFiles(folder), Status(ResultCode::NotPermitted, "Read-only file system"));
}

}  // namespace
