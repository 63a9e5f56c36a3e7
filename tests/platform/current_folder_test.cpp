// The score files' folder on a real disk, in a temporary folder: files are replaced whole, links are
// replaced and never written through, names that would leave the folder are refused, and a save that
// fails (a read-only folder, a disk that fills in the middle of the write) keeps the last good file.
#include "platform/current_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "scorefile/folder_save.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

class CurrentFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(folder); }
  void TearDown() override { fs::permissions(folder, fs::perms::owner_all); }

  std::optional<std::string> save(const std::string& name, const std::string& bytes) {
    manyfold::CurrentFolder disk(folder.string());
    return manyfold::replaceInFolder(disk, name, bytes);
  }

  std::set<std::string> namesInFolder() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  manyfold::testing::TemporaryFolder scratch{"manyfold-folder"};
  const fs::path root = scratch.path();     // holds the folder and anything a test puts beside it
  const fs::path folder = root / "lesson";  // the score files' folder
};

std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Runs `body` in a child process, so that what it changes about the process (its user, its limits) stays
// there; returns what the body returned.
std::string inChildProcess(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    const std::string result = body();
    const ssize_t written = ::write(channel[1], result.data(), result.size());
    ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  ::close(channel[1]);
  std::string result;
  char buffer[256];
  for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;) result.append(buffer, count);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return result;
}

TEST_F(CurrentFolderTest, TheFileIsCreatedAndThenReplacedWholeWithNothingLeftBeside) {
  ASSERT_EQ(save("CBRENAX.KVX", std::string(5000, 'O') + "\r\n"), std::nullopt);
  EXPECT_EQ(contentsOf(folder / "CBRENAX.KVX"), std::string(5000, 'O') + "\r\n");
  ASSERT_EQ(save("CBRENAX.KVX", "NEW\r\n"), std::nullopt);
  EXPECT_EQ(contentsOf(folder / "CBRENAX.KVX"), "NEW\r\n");
  EXPECT_EQ(namesInFolder(), std::set<std::string>{"CBRENAX.KVX"});
}

TEST_F(CurrentFolderTest, ASingleFileNameIsUsedUnchangedAndANameWithASlashIsRefused) {
  ASSERT_EQ(save(".KVX", "EMPTY\r\n"), std::nullopt);
  ASSERT_EQ(save("C..EV.KVX", "DOTS\r\n"), std::nullopt);
  EXPECT_EQ(contentsOf(folder / ".KVX"), "EMPTY\r\n");
  EXPECT_EQ(contentsOf(folder / "C..EV.KVX"), "DOTS\r\n");

  fs::create_directories(folder / "C" / "ETC");
  EXPECT_NE(save("C/ETC/P.KVX", "ESCAPE"), std::nullopt);
  EXPECT_NE(save("../EVIL.KVX", "ESCAPE"), std::nullopt);
  EXPECT_TRUE(fs::is_empty(folder / "C" / "ETC"));
  EXPECT_FALSE(fs::exists(root / "EVIL.KVX"));

  // The folder refuses such names itself, whoever asks.
  manyfold::CurrentFolder disk(folder.string());
  EXPECT_EQ(disk.createTemporary("../EVIL.KVX").file, nullptr);
  writeFile(root / "KEEP", "KEEP");
  EXPECT_NE(disk.renameOver(".KVX", "../KEEP"), std::nullopt);
  disk.remove("../KEEP");
  EXPECT_EQ(contentsOf(root / "KEEP"), "KEEP");
}

TEST_F(CurrentFolderTest, ALinkAtTheNameIsReplacedAndNeverWrittenThrough) {
  writeFile(root / "elsewhere.txt", "NOT THE SCORE FILE");
  fs::create_symlink(root / "elsewhere.txt", folder / "CBRENAX.KVX");
  fs::create_symlink(root / "nowhere.txt", folder / "BAL.KVX");  // a link to nothing

  ASSERT_EQ(save("CBRENAX.KVX", "SCORES\r\n"), std::nullopt);
  ASSERT_EQ(save("BAL.KVX", "SCORES\r\n"), std::nullopt);

  EXPECT_EQ(contentsOf(root / "elsewhere.txt"), "NOT THE SCORE FILE");
  EXPECT_FALSE(fs::exists(root / "nowhere.txt"));
  for (const char* name : {"CBRENAX.KVX", "BAL.KVX"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / name))) << name;
    EXPECT_EQ(contentsOf(folder / name), "SCORES\r\n") << name;
  }
}

TEST_F(CurrentFolderTest, AFolderAtTheNameFailsTheSaveAndLeavesNoTemporaryFile) {
  fs::create_directory(folder / "CBRENAX.KVX");
  const auto failure = save("CBRENAX.KVX", "SCORES\r\n");
  ASSERT_NE(failure, std::nullopt);
  EXPECT_EQ(*failure, "Is a directory");
  EXPECT_EQ(namesInFolder(), std::set<std::string>{"CBRENAX.KVX"});
}

TEST_F(CurrentFolderTest, AReadOnlyFolderFailsTheSaveAndKeepsTheLastGoodFile) {
  writeFile(folder / "CBRENAX.KVX", "THE LAST GOOD FILE\r\n");
  const auto readAndEnter = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(root, readAndEnter | fs::perms::owner_write);
  fs::permissions(folder, readAndEnter);
  const std::string reason = inChildProcess([&] {
    // The superuser writes into any folder, so the save runs as an ordinary user.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::string("cannot drop root");
    return save("CBRENAX.KVX", "NEW\r\n").value_or("saved");
  });
  EXPECT_EQ(reason, "Permission denied");
  EXPECT_EQ(contentsOf(folder / "CBRENAX.KVX"), "THE LAST GOOD FILE\r\n");
  EXPECT_EQ(namesInFolder(), std::set<std::string>{"CBRENAX.KVX"});
}

TEST_F(CurrentFolderTest, ADiskThatFillsInTheMiddleOfTheWriteKeepsTheLastGoodFile) {
  writeFile(folder / "CBRENAX.KVX", "THE LAST GOOD FILE\r\n");
  const std::string reason = inChildProcess([&] {
    // A limit on the size of a file makes the write stop part way, as a full disk does.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no file size limit");
    return save("CBRENAX.KVX", std::string(20000, 'N')).value_or("saved");
  });
  EXPECT_EQ(reason, "File too large");
  EXPECT_EQ(contentsOf(folder / "CBRENAX.KVX"), "THE LAST GOOD FILE\r\n");
  EXPECT_EQ(namesInFolder(), std::set<std::string>{"CBRENAX.KVX"});
}

}  // namespace
