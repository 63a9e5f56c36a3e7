// The class folder's names kept in memory: saves through it take the very names, notes and refusals that
// saves through the folder itself take, and what another program adds, removes or replaces under it is
// seen, with inotify and by the modification time alone; the folder is listed again only when a change
// went unseen.
#include "platform/watched_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "class/class_files.h"
#include "harness/temporary_folder.h"
#include "scorefile/lesson_save.h"
#include "support/child_process.h"
#include "support/result_printing.h"

namespace {

namespace fs = std::filesystem;
using manyfold::LessonOwner;
using manyfold::WatchedFolder;
using manyfold::testing::scoreFileBytes;
using manyfold::testing::TemporaryFolder;
using Files = std::map<std::string, std::string>;

constexpr WatchedFolder::Watch kWatches[] = {WatchedFolder::Watch::Inotify, WatchedFolder::Watch::ModificationTime};

std::string watchName(WatchedFolder::Watch watch) {
  return watch == WatchedFolder::Watch::Inotify ? "inotify" : "modification time";
}

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

Files filesIn(const fs::path& folder) {
  Files files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    files[entry.path().filename().string()] = bytes.str();
  }
  return files;
}

// A program other than this one changes the folder: a child process that ends before the test goes on.
void inAnotherProcess(const std::function<void()>& change) {
  const manyfold::testing::ChildOutcome outcome = manyfold::testing::inChildProcess([&] {
    change();
    return std::string("done");
  });
  ASSERT_EQ(outcome.said, "done");
}

struct Save {
  std::string login;
  std::vector<long long> scores;
  std::string time = "10:00:00";
};

manyfold::LessonSave saveInto(manyfold::ScoreFolder& folder, const Save& save) {
  return manyfold::saveLessonFile(folder, scoreFileBytes(save.login, "OPC", save.scores, save.time),
                                  LessonOwner{save.login, "OPC"});
}

TEST(WatchedFolderTest, SavesTakeTheNamesNotesAndRefusalsThatTheFolderItselfGives) {
  const std::string other = scoreFileBytes("BRENAX.1", "OPC", {5});
  struct Case {
    std::string what;
    Files before;
    std::map<std::string, std::chrono::minutes> ages;
    std::vector<Save> saves;
  };
  Files full{{"CBRENAX.KVX", "NOTES\r\n"}};
  for (int number = 2; number <= 100; ++number) full["CBRENAX-" + std::to_string(number) + ".KVX"] = "NOTES\r\n";
  const std::vector<Case> cases{
      {"an empty folder", {}, {}, {{"BRENAX.2", {1}}}},
      {"another student's file of the usual name", {{"CBRENAX.KVX", other}}, {}, {{"BRENAX.2", {1}}}},
      {"the student's own file beside another's, saved again",
       {{"CBRENAX.KVX", other}},
       {},
       {{"BRENAX.2", {1}}, {"BRENAX.2", {1, 2}}, {"BRENAX.3", {1}}, {"BRENAX.2", {1, 2, 3}}}},
      {"a run before 3. RUN THIS PROGRAM AGAIN", {}, {}, {{"BRENAX.2", {1}}, {"BRENAX.2", {4}, "11:00:00"}}},
      {"a file that is not a score file", {{"CBRENAX.KVX", "NOTES\r\n"}}, {}, {{"BRENAX.2", {1}}}},
      {"names that share the stem only", {{"CBRENAXX.KVX", other}, {"CBREN.KVX", other}}, {}, {{"BRENAX.2", {1}}}},
      {"leftovers of killed saves and a save under way",
       {{".CBRENAX.KVX.saving-123456", "HALF"}, {".BAL.KVX.saving-42", "HALF"}, {".CBRENAX.KVX.saving-7", "HALF"}},
       {{".CBRENAX.KVX.saving-123456", std::chrono::minutes(11)}, {".BAL.KVX.saving-42", std::chrono::minutes(60)}},
       {{"BRENAX.2", {1}}}},
      {"every name of the series taken", full, {}, {{"BRENAX.2", {1}}}},
  };
  for (const Case& c : cases) {
    for (const WatchedFolder::Watch watch : kWatches) {
      const TemporaryFolder plain("watched-plain");
      const TemporaryFolder watched("watched-kept");
      for (const fs::path& folder : {plain.path(), watched.path()}) {
        for (const auto& [name, bytes] : c.before) writeFile(folder / name, bytes);
        for (const auto& [name, age] : c.ages)
          fs::last_write_time(folder / name, fs::file_time_type::clock::now() - age);
      }
      manyfold::CurrentFolder disk(plain.path().string());
      WatchedFolder kept(watched.path().string(), watch);
      for (const Save& save : c.saves) {
        const manyfold::LessonSave expected = saveInto(disk, save);
        const manyfold::LessonSave got = saveInto(kept, save);
        EXPECT_EQ(got.name, expected.name) << c.what << " (" << watchName(watch) << ")";
        EXPECT_EQ(got.note, expected.note) << c.what << " (" << watchName(watch) << ")";
        EXPECT_EQ(got.status, expected.status) << c.what << " (" << watchName(watch) << ")";
      }
      const auto visible = [](Files files) {
        std::erase_if(files, [](const auto& file) { return file.first.find(".saving") != std::string::npos; });
        return files;
      };
      EXPECT_EQ(visible(filesIn(watched.path())), visible(filesIn(plain.path()))) << c.what;
      EXPECT_EQ(filesIn(watched.path()).size(), filesIn(plain.path()).size()) << c.what << ": the leftovers";
      EXPECT_EQ(kept.listings(), 1) << c.what << " (" << watchName(watch) << ")";
    }
  }
}

TEST(WatchedFolderTest, WhatAnotherProgramAddsRemovesOrReplacesUnderItIsSeen) {
  for (const WatchedFolder::Watch watch : kWatches) {
    const TemporaryFolder folder("watched-other");
    const fs::path& path = folder.path();
    WatchedFolder kept(path.string(), watch);
    ASSERT_EQ(saveInto(kept, {"BRENAX.2", {1}}).name, "CBRENAX.KVX") << watchName(watch);

    // Another student's lesson saved by another program, at the name after this student's.
    inAnotherProcess([&] { writeFile(path / "CBRENAX-2.KVX", scoreFileBytes("BRENAX.1", "OPC", {5})); });
    EXPECT_EQ(saveInto(kept, {"BRENAX.3", {1}}).name, "CBRENAX-3.KVX") << watchName(watch);

    // The first student's file taken away: the name is free for the next student again.
    inAnotherProcess([&] { fs::remove(path / "CBRENAX.KVX"); });
    EXPECT_EQ(saveInto(kept, {"BRENAX.4", {1}}).name, "CBRENAX.KVX") << watchName(watch);

    // A student's file renamed into the folder by another program (as a lesson's own safe save puts one in
    // place), past a free name: the student's next save must find it there, not take the free name.
    inAnotherProcess([&] {
      writeFile(path / ".CBRENAX-5.KVX.part", scoreFileBytes("BRENAX.5", "OPC", {2}));
      fs::rename(path / ".CBRENAX-5.KVX.part", path / "CBRENAX-5.KVX");
    });
    EXPECT_EQ(saveInto(kept, {"BRENAX.5", {2, 3}}).name, "CBRENAX-5.KVX") << watchName(watch);
    EXPECT_EQ(saveInto(kept, {"BRENAX.6", {1}}).name, "CBRENAX-4.KVX") << watchName(watch);
    if (watch == WatchedFolder::Watch::Inotify) {
      EXPECT_EQ(kept.listings(), 1) << "every change came as an event";
    }
  }
}

TEST(WatchedFolderTest, AFolderRemovedAndMadeAgainIsListedAgain) {
  for (const WatchedFolder::Watch watch : kWatches) {
    const TemporaryFolder root("watched-again");
    const fs::path path = root.path() / "class";
    fs::create_directory(path);
    WatchedFolder kept(path.string(), watch);
    ASSERT_EQ(saveInto(kept, {"BRENAX.2", {1}}).name, "CBRENAX.KVX");
    inAnotherProcess([&] {
      fs::remove_all(path);
      fs::create_directory(path);
      writeFile(path / "CBRENAX.KVX", scoreFileBytes("BRENAX.1", "OPC", {5}));
    });
    EXPECT_EQ(saveInto(kept, {"BRENAX.2", {1, 2}}).name, "CBRENAX-2.KVX") << watchName(watch);
    EXPECT_EQ(kept.listings(), 2) << watchName(watch);
  }
}

}  // namespace
