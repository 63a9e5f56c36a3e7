// The teacher's key: 128 random bits as hexadecimal, fresh each time, the comparison of a request's key, and
// the file it lasts in.
#include "class/access_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/temporary_folder.h"

namespace {

// Follows the teacher's key from its making to its keeping: makeAccessKey gives the text,
// keysMatch compares an offered one with it, and lastingKey reads or writes the file that holds
// it. stateFolder and keyFileFor work out where that file belongs. The flag passed to lastingKey
// asks for a new key; without it, a stored key is returned if its file is still private.
TEST(AccessKeyTest, EveryKeyIsThirtyTwoHexDigitsAndFresh) {
  const std::optional<std::string> one = manyfold::makeAccessKey();
  const std::optional<std::string> other = manyfold::makeAccessKey();
  ASSERT_TRUE(one && other);
  EXPECT_EQ(one->size(), 32U);
  EXPECT_EQ(one->find_first_not_of("0123456789abcdef"), std::string::npos) << *one;
  EXPECT_NE(*one, *other);
}

TEST(AccessKeyTest, OnlyTheWholeKeyMatches) {
  const std::string key = "00112233445566778899aabbccddeeff";
  struct Case {
    std::string offered;
    bool matches;
  };
  // The near misses are one digit short, one digit long and one digit different at the very end.
  // The last case has the same hexadecimal value in capitals and is still refused, so the
  // comparison is of text.
  for (const Case& c :
       {Case{key, true}, Case{"", false}, Case{key.substr(0, 31), false}, Case{key + "0", false},
        Case{"00112233445566778899aabbccddeefe", false}, Case{"00112233445566778899AABBCCDDEEFF", false}}) {
    EXPECT_EQ(manyfold::keysMatch(key, c.offered), c.matches) << c.offered;
  }
}

TEST(AccessKeyTest, TheKeyLastsInAPrivateFileAndOnlyAFolderMadeForItIsMadePrivate) {
  namespace fs = std::filesystem;
  const manyfold::testing::TemporaryFolder shared("key");
  // Opens the folder to everyone, so the check after the first call can tell a mode left alone
  // from one that was tightened.
  fs::permissions(shared.path(), fs::perms::all | fs::perms::sticky_bit);  // as /tmp is
  const fs::path keyFile = shared.path() / "teacher.key";
  const manyfold::Result<std::string> first = manyfold::lastingKey(keyFile, false);
  ASSERT_TRUE(first.ok()) << first.message();
  EXPECT_EQ(fs::status(shared.path()).permissions(), fs::perms::all | fs::perms::sticky_bit)
      << "a folder the key did not make keeps its mode";
  EXPECT_EQ(fs::status(keyFile).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(manyfold::lastingKey(keyFile, false).value(), first.value()) << "kept across restarts";
  // Replaces the stored key, and the result becomes the one to compare with in the next step.
  const std::string renewed = manyfold::lastingKey(keyFile, true).value();
  EXPECT_NE(renewed, first.value()) << "--new-key";
  // Adds a single right to the owner-only mode, 0600 to 0604. That is enough for the next call to
  // return another key, even though no new one was asked for.
  fs::permissions(keyFile, fs::perms::others_read, fs::perm_options::add);
  EXPECT_NE(manyfold::lastingKey(keyFile, false).value(), renewed) << "a key that others may read is not used";

  // Neither state nor manyfold exists yet, so lastingKey has to make both; the mode is checked on
  // the inner one, which holds the key.
  const fs::path stateFolder = shared.path() / "state" / "manyfold";
  ASSERT_TRUE(manyfold::lastingKey(stateFolder / "class-key-1", false).ok());
  EXPECT_EQ(fs::status(stateFolder).permissions(), fs::perms::owner_all) << "a folder made for the key is private";
}

// Where the key lasts when no --key-file is given: systemd's state folder (the unit's own, the first of
// several), else an absolute XDG_STATE_HOME, else the home's; one file per class folder, the same each start.
TEST(AccessKeyTest, TheKeyFileIsInTheAccountsStateFolderOnePerClassFolder) {
  struct Case {
    manyfold::StatePlaces places;
    std::string folder;
  };
  // The places are given in order of preference, and an empty one is passed over. In the first
  // case all three are set and the first wins; in the second the text up to the colon is taken.
  // The first is used as it stands, while the other two get a manyfold folder below them.
  const std::vector<Case> cases{
      {{"/var/lib/manyfold-class", "/home/t/.state", "/home/t"}, "/var/lib/manyfold-class"},
      {{"/var/lib/manyfold-class:/var/lib/other", "", "/home/t"}, "/var/lib/manyfold-class"},
      {{"", "/home/t/.state", "/home/t"}, "/home/t/.state/manyfold"},
      {{"", "state", "/home/t"}, "/home/t/.local/state/manyfold"},  // a relative XDG_STATE_HOME is ignored
      {{"", "", "/home/t"}, "/home/t/.local/state/manyfold"},
  };
  for (const Case& c : cases) EXPECT_EQ(manyfold::stateFolder(c.places), c.folder) << c.places.stateDirectory;

  const std::filesystem::path state = "/home/t/.local/state/manyfold";
  // The name has to be worked out from the class folder alone, since a server started again must
  // find the same key file without having noted its name anywhere.
  const std::filesystem::path first = manyfold::keyFileFor(state, "/srv/class/7b");
  EXPECT_EQ(first.parent_path(), state);
  EXPECT_TRUE(first.filename().string().starts_with("class-key-")) << first;
  EXPECT_EQ(manyfold::keyFileFor(state, "/srv/class/7b"), first) << "the same folder, the same key file";
  EXPECT_NE(manyfold::keyFileFor(state, "/srv/class/7c"), first) << "another folder, a key of its own";
}

}  // namespace
