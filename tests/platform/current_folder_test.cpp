// The score files' folder on a real disk, in a temporary folder: files are replaced whole, links are
// replaced and never written through, names that would leave the folder are refused, a save that fails (a
// read-only folder, a disk that fills in the middle of the write, a limit on file size) keeps the last good
// file, and a folder removed and made again takes the next save.
#include "platform/current_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/temporary_folder.h"
#include "scorefile/folder_save.h"
#include "support/child_process.h"
#include "support/earlier_save.h"
#include "support/result_printing.h"
#include "support/traced_run.h"

namespace {

namespace fs = std::filesystem;
using manyfold::describe;
using manyfold::ResultCode;
using manyfold::Status;
using manyfold::testing::inChildProcess;

// Googletest builds a new fixture object for each test, so no test sees another's files. The
// folder under test sits one level below the temporary root, which gives a test somewhere to put
// things outside it, and a write that escaped to `../` would land where the test can look for it.
class CurrentFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(folder); }
  // Gives the owner back the rights that makeFolderReadOnly takes away, since files cannot be
  // removed from a folder without write permission on it. This form of fs::permissions throws when
  // the path is gone, so a test that removes the folder must make it again before it ends.
  void TearDown() override { fs::permissions(folder, fs::perms::owner_all); }

  // Opens the folder afresh for each save, so a second save in a test relies on nothing but what
  // the first left on the disk.
  manyfold::Status save(const std::string& name, const std::string& bytes) {
    manyfold::CurrentFolder disk(folder.string());
    return manyfold::replaceInFolder(disk, name, bytes);
  }

  // Everyone may read the folder and enter it, and no one but the superuser may write in it.
  void makeFolderReadOnly() {
    // These bits add up to 0555. The root then gets 0755, so another account can pass through it
    // to reach the folder, and the folder itself gets 0555.
    const auto readAndEnter = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(root, readAndEnter | fs::perms::owner_write);
    fs::permissions(folder, readAndEnter);
  }

  // The directory iterator leaves out only `.` and `..`, so a hidden temporary file left behind by
  // a save shows up here. A set makes the comparison independent of the order in which the disk
  // lists the names.
  std::set<std::string> namesInFolder() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  // Some tests run part of themselves as another account, which must reach the folder.
  manyfold::testing::TemporaryFolder scratch{"manyfold-folder", manyfold::testing::Reach::OtherAccounts};
  // Members are initialised in the order they are declared: root is read from scratch and folder
  // from root, so these three must stay in this order.
  const fs::path root = scratch.path();     // holds the folder and anything a test puts beside it
  const fs::path folder = root / "lesson";  // the score files' folder
};

// A file that cannot be opened reads as an empty string, just as an empty file does, so a test
// that must tell the two apart checks separately that the file exists. A link is followed to its
// target.
std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the next line of a test runs. A file already there is emptied first, and a link is
// followed.
void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The body run as an ordinary user: the superuser writes into any folder.
std::string asOrdinaryUser(const std::function<std::string()>& body) {
  // The change of account cannot be undone, so it happens in a child process and the test process
  // keeps its own. Only the text the body returns comes back, which is why callers turn their
  // results into strings.
  return inChildProcess([&] {
           // The group goes first: once the user is no longer root, the process has no right to
           // change its group. A test process that is not root skips both calls and runs the body
           // as itself. If either call fails, the returned text matches no expected result and the
           // test fails.
           if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
             return std::string("cannot drop root");
           return body();
         })
      .said;
}

TEST_F(CurrentFolderTest, TheFileIsCreatedAndThenReplacedWholeWithNothingLeftBeside) {
  ASSERT_EQ(save("CBRENAX.KVX", std::string(5000, 'O') + "\r\n"), Status::success());
  EXPECT_EQ(contentsOf(folder / "CBRENAX.KVX"), std::string(5000, 'O') + "\r\n");
  // The second save is much shorter than the first, 5 bytes after 5002, so an overwrite in place
  // that did not cut the file would leave a tail of the old bytes to be seen.
  ASSERT_EQ(save("CBRENAX.KVX", "NEW\r\n"), Status::success());
  EXPECT_EQ(contentsOf(folder / "CBRENAX.KVX"), "NEW\r\n");
  EXPECT_EQ(namesInFolder(), std::set<std::string>{"CBRENAX.KVX"});
}

TEST_F(CurrentFolderTest, AScoreFileIsItsOwnersToWriteAndItsGroupsToReadWhateverTheUmask) {
  // The last mask is the telling one: a file opened with mode 0640 under umask 0077 comes out as
  // 0600, so the group could not read it unless the mode were set again after the file is made.
  for (const mode_t umask : {0000, 0022, 0077}) {
    // The umask belongs to the whole process, so each one is set in a child and does not leak into
    // later tests.
    const std::string said = inChildProcess([&] {
                               ::umask(umask);
                               if (Status saved = save("CBRENAX.KVX", "SCORES\r\n"); !saved) return describe(saved);
                               struct stat status {};
                               ::stat((folder / "CBRENAX.KVX").c_str(), &status);
                               // The mask drops the file type and keeps the permission, set-id and
                               // sticky bits. Both sides are printed in decimal, so 0640 is
                               // compared as "416". If stat failed, the zeroed struct would give
                               // "0" and the comparison would fail.
                               return std::to_string(status.st_mode & 07777);
                             }).said;
    EXPECT_EQ(said, std::to_string(0640)) << "umask " << umask;
  }
}

TEST_F(CurrentFolderTest, ASingleFileNameIsUsedUnchangedAndANameWithASlashIsRefused) {
  ASSERT_EQ(save(".KVX", "EMPTY\r\n"), Status::success());
  // Two dots inside a name do not lead to the parent folder, so a check that merely searched for
  // `..` would wrongly refuse this one.
  ASSERT_EQ(save("C..EV.KVX", "DOTS\r\n"), Status::success());
  EXPECT_EQ(contentsOf(folder / ".KVX"), "EMPTY\r\n");
  EXPECT_EQ(contentsOf(folder / "C..EV.KVX"), "DOTS\r\n");

  // With these folders in place the path C/ETC/P.KVX could really be written, so the refusal comes
  // from the slash and not from a missing folder.
  fs::create_directories(folder / "C" / "ETC");
  EXPECT_EQ(save("C/ETC/P.KVX", "ESCAPE").code(), ResultCode::Refused);
  EXPECT_EQ(save("../EVIL.KVX", "ESCAPE").code(), ResultCode::Refused);
  EXPECT_TRUE(fs::is_empty(folder / "C" / "ETC"));
  EXPECT_FALSE(fs::exists(root / "EVIL.KVX"));

  // The folder refuses such names itself, whoever asks.
  manyfold::CurrentFolder disk(folder.string());
  EXPECT_EQ(disk.createTemporary("../EVIL.KVX").code(), ResultCode::Refused);
  // Both ends of the rename below exist, as .KVX was saved above, so only the rule about names can
  // stop it. The call to remove has no result checked here; the surviving contents of KEEP are the
  // evidence.
  writeFile(root / "KEEP", "KEEP");
  EXPECT_EQ(disk.renameOver(".KVX", "../KEEP").code(), ResultCode::Refused);
  disk.remove("../KEEP");
  EXPECT_EQ(contentsOf(root / "KEEP"), "KEEP");
}

TEST_F(CurrentFolderTest, ALinkAtTheNameIsReplacedAndNeverWrittenThrough) {
  writeFile(root / "elsewhere.txt", "NOT THE SCORE FILE");
  fs::create_symlink(root / "elsewhere.txt", folder / "CBRENAX.KVX");
  // Writing through this link would create nowhere.txt, so the absence of that file afterwards
  // shows that the link itself was replaced.
  fs::create_symlink(root / "nowhere.txt", folder / "BAL.KVX");  // a link to nothing

  ASSERT_EQ(save("CBRENAX.KVX", "SCORES\r\n"), Status::success());
  ASSERT_EQ(save("BAL.KVX", "SCORES\r\n"), Status::success());

  EXPECT_EQ(contentsOf(root / "elsewhere.txt"), "NOT THE SCORE FILE");
  EXPECT_FALSE(fs::exists(root / "nowhere.txt"));
  for (const char* name : {"CBRENAX.KVX", "BAL.KVX"}) {
    // symlink_status looks at the name itself. The plain is_regular_file on a path would follow a
    // link and accept one that points to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / name))) << name;
    EXPECT_EQ(contentsOf(folder / name), "SCORES\r\n") << name;
  }
}

TEST_F(CurrentFolderTest, AFolderAtTheNameFailsTheSaveAndLeavesNoTemporaryFile) {
  fs::create_directory(folder / "CBRENAX.KVX");
  // A file cannot be renamed onto a folder: the system answers EISDIR, whose text is the reason
  // expected here.
  EXPECT_EQ(save("CBRENAX.KVX", "SCORES\r\n"), Status(ResultCode::Failed, "Is a directory"));
  EXPECT_EQ(namesInFolder(), std::set<std::string>{"CBRENAX.KVX"});
}

TEST_F(CurrentFolderTest, AReadOnlyFolderFailsTheSaveAndKeepsTheLastGoodFile) {
  // Written before the folder is closed to writing, because a test process that is not root could
  // not create it afterwards.
  writeFile(folder / "CBRENAX.KVX", "THE LAST GOOD FILE\r\n");
  makeFolderReadOnly();
  const std::string reason = asOrdinaryUser([&] { return describe(save("CBRENAX.KVX", "NEW\r\n")); });
  EXPECT_EQ(reason, "NotPermitted: Permission denied");
  EXPECT_EQ(contentsOf(folder / "CBRENAX.KVX"), "THE LAST GOOD FILE\r\n");
  EXPECT_EQ(namesInFolder(), std::set<std::string>{"CBRENAX.KVX"});
}

TEST_F(CurrentFolderTest, ADiskThatFillsInTheMiddleOfTheWriteKeepsTheLastGoodFile) {
  writeFile(folder / "CBRENAX.KVX", "THE LAST GOOD FILE\r\n");
  // Both the ignored signal and the lowered limit stay with a process, and without privilege a
  // hard limit cannot be raised again, so they are confined to a child.
  const std::string reason = inChildProcess([&] {
                               // A limit on the size of a file makes the write stop part way, as a full disk does.
                               ::signal(SIGXFSZ, SIG_IGN);
                               const rlimit limit{4096, 4096};
                               if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no file size limit");
                               // Of the 20000 bytes the first 4096 fit under the limit. With the
                               // signal ignored, the next write returns EFBIG instead of killing
                               // the process, and the save reports that as NoSpace.
                               return describe(save("CBRENAX.KVX", std::string(20000, 'N')));
                             }).said;
  EXPECT_EQ(reason, "NoSpace: File too large");
  EXPECT_EQ(contentsOf(folder / "CBRENAX.KVX"), "THE LAST GOOD FILE\r\n");
  EXPECT_EQ(namesInFolder(), std::set<std::string>{"CBRENAX.KVX"});
}

TEST(AbsoluteFolderPath, ARelativeFolderIsReadFromTheWorkingFolder) {
  struct Case {
    std::string working;
    std::string folder;
    std::string absolute;
  };
  // The paths are worked out from their text alone, so none of these folders has to exist. An
  // empty folder means the same as `.`, a trailing slash is dropped, `..` takes off one part
  // (/home/teacher with ../shared gives /home/shared), and at the root it has nothing to take off.
  const Case cases[] = {
      {"/home/teacher", ".", "/home/teacher"},
      {"/home/teacher", "", "/home/teacher"},
      {"/home/teacher", "class", "/home/teacher/class"},
      {"/home/teacher", "./class/", "/home/teacher/class"},
      {"/home/teacher", "../shared", "/home/shared"},
      {"/home/teacher", "/media/stick", "/media/stick"},
      {"/", ".", "/"},
      {"/", "..", "/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(manyfold::absoluteFolderPath(c.working, c.folder), c.absolute) << c.working << " + " << c.folder;
  }
}

// The records of a lesson stopped at the title, saved through the real folder on the scripted front end.
class LessonOnDiskTest : public CurrentFolderTest {
 protected:
  // Sets out the answers ahead of time, so it must be called before the lesson runs. Each answer
  // is tied to the prompt text it waits for.
  void stopAtTitle(manyfold::ScriptedLesson& run) {
    run.device.when("CAPS LOCK").type("X").when("PRESS S TO START").teacherKey();
  }
};

// With the program's own signal set-up, a write past the limit fails as a full disk does: the save is
// reported, the lesson goes on to the menu, and the program ends as the teacher asks, not by the signal.
TEST_F(LessonOnDiskTest, AFileSizeLimitIsAFailedSaveAndTheProgramLivesOn) {
  const std::string lastGood = manyfold::testing::earlierSave("", "");
  // Written by the test process before the child lowers its limit, so the old file is complete
  // whatever its size.
  writeFile(folder / ".KVX", lastGood);
  const auto outcome = inChildProcess([&] {
    manyfold::ignoreFileSizeSignal();
    const rlimit limit{200, 200};  // the file of a stop at the title is about 300 bytes
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no file size limit");
    manyfold::CurrentFolder disk(folder.string());
    manyfold::ScriptedLesson run(disk);
    stopAtTitle(run);
    // The answers follow the course of a failed save: a key to go on from the message, choice 1 at
    // the menu, and 1 once more when AGAIN? is shown.
    run.device.when("THE SCORES WERE NOT SAVED.").type(" ");
    run.device.when("YOUR CHOICE").type("1\r").when("AGAIN?").type("1\r");
    const auto end = run.run();
    return run.errors.str() + (end == manyfold::LessonEnd::FailureReported ? "ended unsaved" : "did not end");
  });
  // Checked apart from the exit status, because a child killed by SIGXFSZ would not have exited at
  // all.
  EXPECT_EQ(outcome.signal, 0) << "the child was killed";
  EXPECT_EQ(outcome.exitStatus, 0);
  // The message gives the folder's path with links resolved, so the expected text uses
  // fs::canonical in case the temporary folder is reached through a link.
  EXPECT_EQ(outcome.said, "manyfold: the score file \".KVX\" was not saved in the folder " +
                              fs::canonical(folder).string() +
                              ": File too large\nmanyfold: the lesson ended with its scores not saved\nended unsaved");
  EXPECT_EQ(contentsOf(folder / ".KVX"), lastGood);
  EXPECT_EQ(namesInFolder(), std::set<std::string>{".KVX"});
}

// The program runs in the folder; the folder is removed (a USB stick pulled) and made again (put back).
TEST_F(LessonOnDiskTest, AFolderRemovedAndMadeAgainTakesTheNextSave) {
  const auto outcome = inChildProcess([&] {
    // The working folder belongs to the process, so the child enters the folder and the test
    // process stays where it was.
    if (::chdir(folder.c_str()) != 0) return std::string("cannot enter the folder");
    manyfold::CurrentFolder disk;
    manyfold::ScriptedLesson run(disk);
    // The path is noted while the folder still exists, which shows that a CurrentFolder made
    // without an argument stands for the working folder under its full path.
    std::string said = disk.path() + "\n";
    run.device.when("CAPS LOCK").type("X").when("PRESS S").type("S");
    manyfold::startUp(run.lesson);
    manyfold::stopSequence(run.lesson);
    said += fs::exists(folder / ".KVX") ? "saved at the stop\n" : "not saved at the stop\n";

    // The child's working folder is now a deleted one, and the folder made later under the same
    // name is a different one. A save by relative name would keep failing after that, so the last
    // step passes only if the folder is found again by its full path.
    fs::remove_all(folder);
    run.device.when("YOUR CHOICE").type("4\r").when("THE SCORES WERE NOT SAVED.").type(" ");
    manyfold::teacherMenu(run.lesson);
    said += run.errors.str();

    fs::create_directory(folder);
    run.device.when("YOUR CHOICE").type("4\r");
    manyfold::teacherMenu(run.lesson);
    // remove_all took away the file of the first save, so a .KVX found here can only come from the
    // second visit to the menu.
    said += run.lesson.state.savedSinceStop && fs::exists(folder / ".KVX") ? "saved again" : "not saved again";
    return said;
  });
  // fs::canonical needs an existing path, which holds here because the child made the folder again
  // before it ended.
  const std::string path = fs::canonical(folder).string();
  EXPECT_EQ(outcome.said, path + "\nsaved at the stop\nmanyfold: the score file \".KVX\" was not saved in the folder " +
                              path + ": No such file or directory\nsaved again");
  EXPECT_EQ(namesInFolder(), std::set<std::string>{".KVX"});
}

// The check made before a lesson that saves into a class folder, on a real disk.
TEST_F(CurrentFolderTest, ANameIsReadBoundedWithoutFollowingALinkOrWaitingOnAPipe) {
  writeFile(folder / "CBRENAX.KVX", "SCORES\r\n");
  writeFile(root / "elsewhere.txt", "NOT THE SCORE FILE");
  fs::create_symlink(root / "elsewhere.txt", folder / "LINK.KVX");
  fs::create_directory(folder / "FOLDER.KVX");
  // An ordinary open of a pipe for reading waits until someone opens it for writing. Nobody does
  // here, so a read that waited would hang the test.
  ASSERT_EQ(::mkfifo((folder / "PIPE.KVX").c_str(), 0644), 0);
  manyfold::CurrentFolder disk(folder.string());
  struct Case {
    std::string name;
    bool exists;
    bool readable;
    std::string bytes;
  };
  // With a limit of 5, the 8 bytes of "SCORES\r\n" come back as "SCORE". The link, folder and pipe
  // exist but give no bytes. The last file does exist on the disk, yet it is reported as absent
  // because its name leads out of the folder.
  for (const Case& c : {Case{"CBRENAX.KVX", true, true, "SCORE"}, Case{"LINK.KVX", true, false, ""},
                        Case{"FOLDER.KVX", true, false, ""}, Case{"PIPE.KVX", true, false, ""},
                        Case{"GONE.KVX", false, false, ""}, Case{"../elsewhere.txt", false, false, ""}}) {
    const manyfold::StoredFile stored = disk.read(c.name, 5);
    EXPECT_EQ(stored.exists, c.exists) << c.name;
    EXPECT_EQ(stored.readable, c.readable) << c.name;
    EXPECT_EQ(stored.bytes, c.bytes) << c.name;
    EXPECT_TRUE(stored.mayReplace) << c.name;
  }
}

TEST_F(CurrentFolderTest, ANewNameIsGivenOnlyWhileNoFileHoldsIt) {
  writeFile(folder / ".new", "NEW\r\n");
  writeFile(folder / "CBRENAX.KVX", "THEIRS\r\n");
  manyfold::CurrentFolder disk(folder.string());
  // The refusal must leave .new in place as well as the file that holds the name, because the next
  // rename takes the same .new to a free name.
  EXPECT_EQ(disk.renameNew(".new", "CBRENAX.KVX"), Status(ResultCode::NameTaken, "File exists"));
  EXPECT_EQ(contentsOf(folder / "CBRENAX.KVX"), "THEIRS\r\n");
  EXPECT_EQ(disk.renameNew(".new", "CBRENAX-2.KVX"), Status::success());
  EXPECT_EQ(contentsOf(folder / "CBRENAX-2.KVX"), "NEW\r\n");
  EXPECT_EQ(namesInFolder(), (std::set<std::string>{"CBRENAX.KVX", "CBRENAX-2.KVX"}));
  EXPECT_EQ(disk.renameNew("CBRENAX-2.KVX", "../ESCAPED.KVX").code(), ResultCode::Refused);
}

TEST_F(CurrentFolderTest, TheNamesThatBeginWithAPrefixHiddenOnesIncludedAndTheAgeOfOne) {
  writeFile(folder / "CBRENAX.KVX", "SCORES\r\n");
  writeFile(folder / "CBRENAX-2.KVX", "SCORES\r\n");
  writeFile(folder / "CBRENT.KVX", "SCORES\r\n");
  writeFile(folder / ".CBRENAX.KVX.saving-123456", "HALF");
  // Set back by two hours, so the check below for more than 119 minutes leaves a minute to spare.
  fs::last_write_time(folder / ".CBRENAX.KVX.saving-123456", fs::file_time_type::clock::now() - std::chrono::hours(2));
  manyfold::CurrentFolder disk(folder.string());
  const auto sorted = [](std::vector<std::string> names) { return std::set<std::string>(names.begin(), names.end()); };
  // CBRENT shares only the first five letters, and the hidden file begins with a dot, so neither
  // matches. An empty prefix matches all four files, and the second argument caps how many are
  // returned.
  EXPECT_EQ(sorted(disk.names("CBRENAX", 10)), (std::set<std::string>{"CBRENAX.KVX", "CBRENAX-2.KVX"}));
  EXPECT_EQ(sorted(disk.names(".", 10)), (std::set<std::string>{".CBRENAX.KVX.saving-123456"}));
  EXPECT_EQ(disk.names("", 10).size(), 4u);
  EXPECT_EQ(disk.names("", 1).size(), 1u);
  EXPECT_LT(disk.age("CBRENAX.KVX"), std::chrono::minutes(1));
  EXPECT_GT(disk.age(".CBRENAX.KVX.saving-123456"), std::chrono::minutes(119));
  EXPECT_EQ(disk.age("GONE.KVX"), std::nullopt);
}

TEST_F(CurrentFolderTest, InAStickyFolderAnotherAccountsFileMayNotBeReplaced) {
  // The test needs files owned by two accounts, and only the superuser can create its own file and
  // then become someone else.
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second account: run as the superuser";
  fs::permissions(root, fs::perms::owner_all | fs::perms::others_exec);
  // Everyone may create files here, but the sticky bit lets a file be renamed over or removed only
  // by its owner, the folder's owner or the superuser. The ordinary user is none of these for
  // CBRENAX.KVX, though it may write in the folder.
  fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
  writeFile(folder / "CBRENAX.KVX", "THEIRS\r\n");  // the superuser's
  const std::string said = asOrdinaryUser([&] {
    writeFile(folder / "BAL.KVX", "MINE\r\n");
    manyfold::CurrentFolder disk(folder.string());
    return std::string(disk.read("CBRENAX.KVX", 100).mayReplace ? "theirs may be replaced" : "theirs stays") + ", " +
           (disk.read("BAL.KVX", 100).mayReplace ? "mine may be replaced" : "mine stays");
  });
  EXPECT_EQ(said, "theirs stays, mine may be replaced");
}

TEST_F(CurrentFolderTest, TheCheckOfAClassFolderNamesWhatIsWrongAndLeavesNothingBehind) {
  writeFile(root / "a-file", "NOT A FOLDER");
  manyfold::CurrentFolder missing((root / "missing").string());
  // A missing path and a path that is a plain file share one code, NotThere, and only the system's
  // text tells them apart.
  EXPECT_EQ(manyfold::checkFolderTakesFiles(missing), Status(ResultCode::NotThere, "No such file or directory"));
  manyfold::CurrentFolder notAFolder((root / "a-file").string());
  EXPECT_EQ(manyfold::checkFolderTakesFiles(notAFolder), Status(ResultCode::NotThere, "Not a directory"));
  manyfold::CurrentFolder good(folder.string());
  EXPECT_EQ(manyfold::checkFolderTakesFiles(good), Status::success());
  EXPECT_TRUE(fs::is_empty(folder));

  // Comes last because it changes the folder that the successful check above needs to write in.
  makeFolderReadOnly();
  const std::string reason = asOrdinaryUser([&] {
    manyfold::CurrentFolder readOnly(folder.string());
    return describe(manyfold::checkFolderTakesFiles(readOnly));
  });
  EXPECT_EQ(reason, "NotPermitted: Permission denied");
}

// The real folder's save under strace, in a probe program of its own: the new file is flushed before it
// takes its name and the folder after; and whichever system call of the save fails, the probe says "Ok"
// only of the new file in place, a failure leaves the last good file (or, when only the folder's flush
// failed, the new one whole, saying so), and no temporary file stays.
class TracedSaveTest : public CurrentFolderTest {
 protected:
  void SetUp() override {
    // The folder is made before any skip, since TearDown runs for a skipped test too and sets
    // permissions on it.
    CurrentFolderTest::SetUp();
    if (auto why = manyfold::testing::whyNoTracing()) GTEST_SKIP() << *why;
  }

  // Runs the save once under the tracer, with at most one failure injected. `adding` picks the
  // save that must find the name free; without it the probe replaces what is there.
  manyfold::testing::TracedRun probe(bool adding, const std::optional<manyfold::testing::InjectedFailure>& failure) {
    std::vector<std::string> command{MANYFOLD_SAVE_PROBE};
    if (adding) command.emplace_back("--new");
    command.push_back(folder.string());
    command.emplace_back("CBRENAX.KVX");
    return manyfold::testing::runTraced(command, kSaveCalls, failure, kNewBytes);
  }

  // Only calls listed here appear in the trace, so one that a test looks for or makes fail has to
  // be in this list.
  static constexpr const char* kSaveCalls = "openat,write,fchmod,fsync,close,rename,renameat2,link,unlink";
  const std::string kNewBytes = std::string(5000, 'N') + "\r\n";
  const std::string kLastGood = "THE LAST GOOD FILE\r\n";
};

TEST_F(TracedSaveTest, TheNewFileIsFlushedBeforeItTakesItsNameAndTheFolderAfter) {
  for (const bool adding : {false, true}) {
    // The replacement pass needs a file to replace and the pass for a new name needs none, which
    // is why each pass ends by removing the file.
    if (!adding) writeFile(folder / "CBRENAX.KVX", kLastGood);
    const manyfold::testing::TracedRun run = probe(adding, std::nullopt);
    ASSERT_EQ(run.out, "Ok\n") << run.errors;
    std::optional<std::size_t> flushedFile;
    std::optional<std::size_t> renamed;
    std::optional<std::size_t> flushedFolder;
    for (std::size_t at = 0; at < run.calls.size(); ++at) {
      const std::string& call = run.calls[at];
      const bool flush = call.find(" fsync(") != std::string::npos;
      // The folder and the name's leading dot are part of the pattern, so only a flush of the
      // temporary file counts.
      if (flush && call.find("/.CBRENAX.KVX.saving-") != std::string::npos) flushedFile = at;
      // The quote after CBRENAX.KVX picks out the final name, as the temporary one goes on with
      // `.saving-`. Asking for a result of 0 passes over a failed attempt, so if renameat2 is
      // turned down and a link follows, the link is the step recorded.
      if ((call.find(" rename") != std::string::npos || call.find(" link(") != std::string::npos) &&
          call.find("CBRENAX.KVX\"") != std::string::npos && call.find("= 0") != std::string::npos) {
        renamed = at;
      }
      // Only a flush after the rename makes the new name last. The closing bracket right after the
      // folder's path keeps out files inside it, whose paths go on with a slash.
      if (renamed && !flushedFolder && flush && call.find("<" + folder.string() + ">") != std::string::npos) {
        flushedFolder = at;
      }
    }
    const std::string kind = adding ? "a new name" : "a replacement";
    // Stops the test here when no rename was seen, because the next line reads the position out of
    // the optional.
    ASSERT_TRUE(renamed) << kind;
    EXPECT_TRUE(flushedFile && *flushedFile < *renamed) << kind << ": the file is flushed before it takes its name";
    EXPECT_TRUE(flushedFolder) << kind << ": the folder is flushed after the rename";
    fs::remove(folder / "CBRENAX.KVX");
  }
}

// A file system without the one-step rename that refuses a taken name (some network shares say EINVAL): a
// hard link stands in for it, and a name taken meanwhile is still refused.
TEST_F(TracedSaveTest, WithoutTheRenameThatRefusesATakenNameAHardLinkStandsIn) {
  const manyfold::testing::InjectedFailure noRenameat2{"renameat2", 1, "EINVAL", true};
  const manyfold::testing::TracedRun added = probe(true, noRenameat2);
  EXPECT_EQ(added.out, "Ok\n") << added.errors;
  EXPECT_EQ(contentsOf(folder / "CBRENAX.KVX"), kNewBytes);
  // A hard link leaves the file under both names, so the temporary one still has to be unlinked;
  // this shows that it was.
  EXPECT_EQ(namesInFolder(), std::set<std::string>{"CBRENAX.KVX"});
  EXPECT_EQ(manyfold::testing::invocationsOf(added.calls, "link", "CBRENAX.KVX").size(), 1u);

  writeFile(folder / "CBRENAX.KVX", kLastGood);
  const manyfold::testing::TracedRun taken = probe(true, noRenameat2);
  EXPECT_EQ(taken.out, "NameTaken: File exists\n");
  EXPECT_EQ(contentsOf(folder / "CBRENAX.KVX"), kLastGood);
  EXPECT_EQ(namesInFolder(), std::set<std::string>{"CBRENAX.KVX"}) << "no temporary file stays";
}

TEST_F(TracedSaveTest, WhicheverSystemCallOfTheSaveFailsOkIsSaidOnlyOfTheNewFileInPlace) {
  writeFile(folder / "BAL.KVX", "ANOTHER STUDENT'S FILE\r\n");
  int runs = 0;
  for (const bool adding : {false, true}) {
    // Puts the folder back to its starting state before every run, because the run before may have
    // left the new file in place.
    const auto arrange = [&] {
      fs::remove(folder / "CBRENAX.KVX");
      if (!adding) writeFile(folder / "CBRENAX.KVX", kLastGood);
    };
    arrange();
    // A run without failures shows which calls the save makes, and each becomes one failure to
    // inject. Filtering by the folder's path leaves out calls that do not mention it, such as
    // those that load libraries. A call that this run did not make adds nothing to the list.
    const manyfold::testing::TracedRun clean = probe(adding, std::nullopt);
    ASSERT_EQ(clean.out, "Ok\n") << clean.errors;
    std::vector<manyfold::testing::InjectedFailure> failures;
    for (const std::string call : {"openat", "write", "fchmod", "fsync", "close", "rename", "renameat2", "link"}) {
      for (const int number : manyfold::testing::invocationsOf(clean.calls, call, folder.string())) {
        failures.push_back({call, number, call == "write" ? "ENOSPC" : "EIO"});
      }
    }
    // If the trace or the filter matched nothing, the loop below would have no runs and the test
    // would pass without checking anything.
    ASSERT_GT(failures.size(), 5u);
    for (const manyfold::testing::InjectedFailure& failure : failures) {
      const std::string what = std::string(adding ? "new name, " : "replacement, ") + failure.call + " number " +
                               std::to_string(failure.invocation) + " fails";
      arrange();
      const manyfold::testing::TracedRun run = probe(adding, failure);
      ++runs;
      // contentsOf gives an empty string for a missing file, so "(none)" keeps a lost file apart
      // from one cut to nothing.
      const std::string now = fs::exists(folder / "CBRENAX.KVX") ? contentsOf(folder / "CBRENAX.KVX") : "(none)";
      const std::string before = adding ? "(none)" : kLastGood;
      // The exit status and the printed word must agree: zero with "Ok", and something else with
      // every other answer.
      EXPECT_EQ(run.status == 0, run.out == "Ok\n") << what << ": " << run.out;
      if (run.out == "Ok\n") {
        EXPECT_EQ(now, kNewBytes) << what << ": said Ok";
      } else if (run.out.find("may not survive a power cut") != std::string::npos) {
        EXPECT_EQ(now, kNewBytes) << what;
      } else {
        EXPECT_EQ(now, before) << what << ": " << run.out;
      }
      EXPECT_EQ(contentsOf(folder / "BAL.KVX"), "ANOTHER STUDENT'S FILE\r\n") << what;
      const std::set<std::string> names =
          now == "(none)" ? std::set<std::string>{"BAL.KVX"} : std::set<std::string>{"BAL.KVX", "CBRENAX.KVX"};
      EXPECT_EQ(namesInFolder(), names) << what << ": no temporary file stays";
    }
  }
  // Each of the two passes has at least 6 failures by the check above, so at least 12 runs are
  // due.
  EXPECT_GT(runs, 10);
}

}  // namespace
