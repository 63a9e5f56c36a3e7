// A whole lesson on the scripted front end, saved at the stop and again by "4. SAVE SCORES", with each of
// the folder's operations failing in turn, or the power cut right after it, then a crash of the disk. The
// lesson says its scores are saved (no failure screen, "1" ends it without asking again) only when the
// file is whole and outlives the crash, and no other student's file ever changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"
#include "support/earlier_save.h"
#include "support/folder_faults.h"

namespace manyfold {
namespace {

using Files = std::map<std::string, std::string>;
using testing::Fault;

// Either key that a save can leave the lesson waiting for: any key after a screen about the save, or the
// menu's choice (an empty line there shows the menu again).
ScreenCondition afterASave() {
  const ScreenCondition aboutTheSave = shows("PRESS ANY KEY FOR THE TEACHER'S MENU.");
  const ScreenCondition menu = shows("YOUR CHOICE");
  return [=](const VirtualScreen& screen) { return aboutTheSave(screen) || menu(screen); };
}

// Signs in, answers item 1, stops at item 2; Enter past the stop's save, "4", Enter past that save, "1" (and
// "1" once more when the scores are not saved). `atFirstMenu` is called when the menu first asks.
void scriptTheLesson(ScriptedDevice& device, const std::function<void()>& atFirstMenu) {
  script::beginLesson(device);
  script::answerItemRight(device, 1);
  device.when(showsAt(20, 1, script::kSpellingLegend)).teacherKey();
  device.when(afterASave()).type("\r");
  const ScreenCondition menu = shows("YOUR CHOICE");
  device.when([=](const VirtualScreen& screen) {
    if (!menu(screen)) return false;
    atFirstMenu();
    return true;
  });
  device.type("4\r");
  device.when(afterASave()).type("\r");
  device.when("YOUR CHOICE").type("1\r");
  device.when("AGAIN?").type("1\r");
}

struct Outcome {
  std::optional<LessonEnd> end;  // none after a power cut
  bool saidSaved = false;        // the last save worked, as far as the lesson knows
  int failedSaves = 0;
  int saves = 0;
  Files folder;  // after the crash
  Files afterFirstSave;
};

Outcome runTheLesson(const Files& folderBefore, Fault fault, int operation, int& operations) {
  ScriptedLesson run;
  run.folder.files = folderBefore;
  if (operation > 0) testing::arrangeFault(run.folder, fault, operation);
  Outcome outcome;
  scriptTheLesson(run.device, [&] { outcome.afterFirstSave = run.folder.files; });
  try {
    outcome.end = run.run();
    run.folder.crash();
  } catch (const PowerCut&) {
  }
  operations = run.folder.operations;
  outcome.saidSaved = run.state().savedSinceStop;
  outcome.saves = run.clock.readings;
  for (std::size_t at = run.errors.str().find("was not saved"); at != std::string::npos;
       at = run.errors.str().find("was not saved", at + 1)) {
    ++outcome.failedSaves;
  }
  outcome.folder = run.folder.files;
  return outcome;
}

// The student's score files: the names of the folder besides those there before and hidden ones. A save
// that cannot read a name passes over it to the next, so one lesson may leave two.
Files studentsFiles(const Files& before, const Files& after) {
  Files found;
  for (const auto& [name, bytes] : after) {
    if (!name.starts_with('.') && !before.contains(name)) found[name] = bytes;
  }
  return found;
}

bool anyHolds(const Files& files, const std::string& bytes) {
  return std::ranges::any_of(files, [&](const auto& file) { return file.second == bytes; });
}

TEST(SaveFaultsTest, TheLessonSaysSavedOnlyOfAFileThatOutlivesACrashWhicheverOperationFails) {
  const Files folders[] = {
      {{"BAL.KVX", testing::earlierSave("AL", "OPB")}},
      {{"ABRENAX.KVX", testing::earlierSave("BRENAX.1", "OPA")}, {"BAL.KVX", testing::earlierSave("AL", "OPB")}},
  };
  int runs = 0;
  for (const Files& before : folders) {
    // The two saves as a lesson without faults makes them: the stop's, then the one of "4".
    int operationsWithoutFaults = 0;
    const Outcome clean = runTheLesson(before, Fault::FailsOnce, 0, operationsWithoutFaults);
    ASSERT_EQ(clean.end, LessonEnd::ReturnToSystem);
    ASSERT_EQ(clean.saves, 2);
    const Files cleanFiles = studentsFiles(before, clean.folder);
    ASSERT_EQ(cleanFiles.size(), 1u);
    const std::string secondSave = cleanFiles.begin()->second;
    const std::string firstSave = clean.afterFirstSave.at(cleanFiles.begin()->first);
    ASSERT_NE(firstSave, secondSave);
    ASSERT_GT(operationsWithoutFaults, 10);

    for (const Fault fault : testing::kEveryFault) {
      for (int operation = 1; operation <= operationsWithoutFaults; ++operation) {
        const std::string what = before.begin()->first + " in the folder, " + testing::faultName(fault, operation);
        int operations = 0;
        const Outcome outcome = runTheLesson(before, fault, operation, operations);
        ++runs;
        for (const auto& [name, bytes] : before) {
          EXPECT_EQ(outcome.folder.contains(name) ? outcome.folder.at(name) : "(gone)", bytes) << what << ": " << name;
        }
        const Files files = studentsFiles(before, outcome.folder);
        // Every save is the lesson's whole file: with one group in its summaries, or two.
        for (const auto& [name, bytes] : files) {
          EXPECT_TRUE(bytes == firstSave || bytes == secondSave) << what << ": " << name << " holds part of a save";
        }
        const int worked = outcome.saves - outcome.failedSaves - (outcome.end ? 0 : 1);
        if (worked > 0) {
          EXPECT_FALSE(files.empty()) << what << ": a save that worked is lost";
        }
        if (!outcome.end) continue;
        EXPECT_EQ(outcome.end, outcome.saidSaved ? LessonEnd::ReturnToSystem : LessonEnd::FailureReported) << what;
        if (outcome.saidSaved) {
          EXPECT_TRUE(anyHolds(files, worked == 2 ? secondSave : firstSave)) << what << ": said saved, not there";
        }
      }
    }
  }
  EXPECT_GT(runs, 60);
}

}  // namespace
}  // namespace manyfold
