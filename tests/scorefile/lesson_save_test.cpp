// Saving a lesson's file into a shared folder in memory: how a stored file relates to the new one (another
// student, the same run earlier or later, another run), the name each save takes beside other students'
// files, names that disks refuse, files of another account, and leftovers of killed saves.
#include "scorefile/lesson_save.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "bank/records.h"
#include "scorefile/score_file.h"
#include "seams/memory_folder.h"
#include "support/earlier_save.h"
#include "support/folder_faults.h"
#include "support/result_printing.h"

namespace {

using manyfold::LessonOwner;
using manyfold::MemoryFolder;
using manyfold::StoredComparison;
using manyfold::StoredRelation;
using manyfold::testing::arrangeFault;
using manyfold::testing::Fault;
using manyfold::testing::faultName;
using Files = std::map<std::string, std::string>;
using namespace std::chrono_literals;

// One run of a lesson: its student, its answers so far and the summaries that every save makes longer.
class LessonRun {
 public:
  // The one student sits in entry 1 of the roster, and the entry is filled even when the login is
  // empty. Only studentCount then says that nobody has signed in.
  LessonRun(const std::string& login, const std::string& section) {
    roster_.entry(1) = {login, section, 0};
    roster_.studentCount = login.empty() ? 0 : 1;  // no login: a stop before anyone signed in
  }

  // Text for the same slot is added behind what the slot already holds, so a later save of a run
  // contains the earlier answers as its beginning. Returning the run itself lets a case chain its
  // answers and end with save().
  LessonRun& answer(int slot, const std::string& text, long long points = 0) {
    log_.append(slot, text);
    roster_.entry(1).score += points;
    return *this;
  }

  // The bytes of the next save, made at `time` ("HH:MM:SS" of 2 April 1997).
  std::string save(const std::string& time = "10:20:30") {
    // This changes the run: each call adds one more entry to the summaries before the text is
    // written, so two calls never give the same bytes. A test that compares bytes later must call
    // save() once and keep the result.
    manyfold::appendToSummaries(roster_, summaries_);
    std::ostringstream text;
    manyfold::writeScoreText(text, {manyfold::scoreFileName(roster_), {"04-02-1997", time}, summaries_}, log_);
    return text.str();
  }

  LessonOwner owner() const { return {roster_.entry(1).loginName, roster_.entry(1).classSection}; }

 private:
  manyfold::Roster roster_;
  manyfold::ItemLog log_;
  // The scores summary starts as 40 blanks and the names summary as nothing; each save then adds
  // its entry behind them. Two saves of BRENAX.2 in OPC make the names summary
  // "BRENAX.2OPCBRENAX.2OPC".
  manyfold::ScoreSummaries summaries_{"", std::string(40, ' ')};
};

TEST(CompareStoredTest, EachStoredFileIsToldApartByItsHeaderAndItsLines) {
  struct Case {
    std::string what;
    std::function<std::string(LessonRun&)> stored;  // made from the lesson run `new` will continue
    std::function<std::string(LessonRun&)> fresh;
    // The second value is true when the new bytes are no newer than the stored file, which
    // includes the very same save sent twice. The relation doesn't tell the direction: two
    // different runs of one student give EarlierLesson whichever of them is stored.
    StoredComparison expected;
    bool oneRunId = false;  // both came with the same run id
  };
  // The stored file comes from a separate run, and the lambda ignores the one it is given, so that
  // run still has no answers and no saves when the fresh bytes are made.
  const auto otherSave = [](const std::string& login, const std::string& section) {
    return [login, section](LessonRun&) { return LessonRun(login, section).answer(1, " 1. BEACH").save(); };
  };
  const Case cases[] = {
      {"another login name of the same file name",
       otherSave("BRENAX.1", "OPC"),
       [](LessonRun& run) { return run.answer(1, " 1. BEACH").save(); },
       {StoredRelation::OtherStudent, false}},
      {"another section ending in the same letter",
       otherSave("BRENAX.2", "XPC"),
       [](LessonRun& run) { return run.save(); },
       {StoredRelation::OtherStudent, false}},
      {"not a score file",
       [](LessonRun&) { return std::string("A LETTER TO THE PARENTS\r\n"); },
       [](LessonRun& run) { return run.save(); },
       {StoredRelation::OtherStudent, false}},
      {"the stop's save, then 4. SAVE SCORES after more answers",
       [](LessonRun& run) { return run.answer(1, " 1. BEACH", 2).save("10:20:30"); },
       [](LessonRun& run) { return run.answer(1, " 2  2 ", 1).answer(2, " 2. FOX").save("10:25:00"); },
       {StoredRelation::SameLesson, false}},
      {"a late resend of the stop's save after 4. SAVE SCORES is stored",
       [](LessonRun& run) {
         // The first two results are dropped on purpose; the calls are there to lengthen the
         // summaries. The stored file ends up with three entries, while the resend, rebuilt from a
         // new run with the same answer and time, has one.
         run.answer(1, " 1. BEACH", 2).save("10:20:30");
         run.save("10:21:00");
         return run.save("10:22:00");
       },
       [](LessonRun&) { return LessonRun("BRENAX.2", "OPC").answer(1, " 1. BEACH", 2).save("10:20:30"); },
       {StoredRelation::SameLesson, true}},
      {"the very same save again",
       [](LessonRun& run) { return run.answer(1, " 1. BEACH").save(); },
       [](LessonRun&) { return LessonRun("BRENAX.2", "OPC").answer(1, " 1. BEACH").save(); },
       {StoredRelation::SameLesson, true}},
      {"the run before 3. RUN THIS PROGRAM AGAIN",
       [](LessonRun&) { return LessonRun("BRENAX.2", "OPC").answer(1, " 1. BEACH  1 ", -1).save("09:00:00"); },
       [](LessonRun& run) { return run.answer(1, " 1. BEACH  2 ", 1).save("10:00:00"); },
       {StoredRelation::EarlierLesson, false}},
      {"a late resend of the run before 3. RUN THIS PROGRAM AGAIN",
       [](LessonRun&) { return LessonRun("BRENAX.2", "OPC").answer(1, " 1. BEACH  2 ", 1).save("10:00:00"); },
       [](LessonRun& run) { return run.answer(1, " 1. BEACH  1 ", -1).save("09:00:00"); },
       {StoredRelation::EarlierLesson, true}},
      {"the closing save of a lesson that a reload resumed, then its stop's save",
       [](LessonRun&) { return LessonRun("BRENAX.2", "OPC").answer(1, " 1. BEACH  1 ", 2).save("10:20:30"); },
       [](LessonRun& run) { return run.answer(1, " 1. BEACH  1 RIGHT//", 3).answer(2, " 2. FOX").save("10:30:00"); },
       {StoredRelation::SameLesson, false},
       true},
      {"a late resend of the closing save after the resumed lesson's stop",
       [](LessonRun& run) { return run.answer(1, " 1. BEACH  1 RIGHT//", 3).save("10:30:00"); },
       [](LessonRun&) { return LessonRun("BRENAX.2", "OPC").answer(1, " 1. BEACH  1 ", 2).save("10:20:30"); },
       {StoredRelation::SameLesson, true},
       true},
      {"the same pair with no run id known: two runs",
       [](LessonRun&) { return LessonRun("BRENAX.2", "OPC").answer(1, " 1. BEACH  1 ", 2).save("10:20:30"); },
       [](LessonRun& run) { return run.answer(1, " 1. BEACH  1 RIGHT//", 3).save("10:30:00"); },
       {StoredRelation::EarlierLesson, false}},
      {"two saves of a run, then a run that answered as it did and went on",
       [](LessonRun&) {
         // Both files get the same run id and the fresh answers begin with the stored ones, yet
         // two runs are expected. The stored file already counts two saves, and the fresh one,
         // made an hour later, counts only one, which a continued run couldn't do.
         LessonRun earlier("BRENAX.2", "OPC");
         earlier.answer(1, " 1. BEACH", 2).save("09:00:00");
         return earlier.save("09:01:00");
       },
       [](LessonRun& run) { return run.answer(1, " 1. BEACH  1 ", 3).save("10:00:00"); },
       {StoredRelation::EarlierLesson, false},
       true},
  };
  for (const Case& c : cases) {
    LessonRun run("BRENAX.2", "OPC");
    // The stored bytes must be made first, because both functions may work on the same run. In the
    // 4. SAVE SCORES case the first call answers item 1 and saves, and the second adds to those
    // answers and makes the run's second save.
    const std::string stored = c.stored(run);
    const std::string fresh = c.fresh(run);
    // Both sides get the same id or none, so the cases show what a shared id changes: BEACH with "
    // 1 " followed by " 1 RIGHT//" is one lesson with the id and two runs without it.
    const std::string_view runId = c.oneRunId ? "0123456789abcdef0123456789abcdef" : "";
    EXPECT_EQ(manyfold::compareStored(stored, fresh, run.owner(), runId, runId), c.expected) << c.what;
  }
}

TEST(SafeFileNameTest, EveryCharacterThatADiskRefusesBecomesAnUnderscore) {
  EXPECT_EQ(manyfold::safeFileName("CBRENAX.KVX"), "CBRENAX.KVX");
  // Each refused character is replaced by one underscore, so the name keeps its length: nine
  // characters between C and the dot give nine underscores.
  EXPECT_EQ(manyfold::safeFileName("C/\\?:*\"<>|.KVX"), "C_________.KVX");
  // The NUL is added as a single char because a plain literal would end at it. Tab, 0x7f and NUL
  // each turn into an underscore, so control characters count as refused too.
  EXPECT_EQ(manyfold::safeFileName(std::string("A\tB\x7f") + '\0'), "A_B__");
  EXPECT_EQ(manyfold::safeFileName(".KVX"), ".KVX");
}

TEST(SaveLessonFileTest, NoStudentsFileIsLostToAnothers) {
  // The usual name is the section's last letter and the first six letters of the login, so
  // BRENAX.1, BRENAX.2 and BRENAX.3 of OPC all come to CBRENAX.KVX. That clash is what most of the
  // cases below are built on.
  const std::string brenax1 = LessonRun("BRENAX.1", "OPC").answer(1, " 1. BEACH").save();
  const std::string notes = "NOTES\r\n";
  struct Case {
    std::string what;
    LessonRun run;
    std::function<void(MemoryFolder&)> arrange;
    std::string savedAs;
    std::string note;
    std::vector<std::string> kept;  // files that must still hold what they held
  };
  // A student's own file decides the name before a free one does: with only CBRENAX-2.KVX in the
  // folder, the save goes there although CBRENAX.KVX is free. Otherwise the student would end up
  // with two files. The note stays empty only when the usual name is used.
  const Case cases[] = {
      {"an empty folder", LessonRun("BRENAX.2", "OPC"), [](MemoryFolder&) {}, "CBRENAX.KVX", "", {}},
      {"another student's file of the same name",
       LessonRun("BRENAX.2", "OPC"),
       [&](MemoryFolder& f) { f.files["CBRENAX.KVX"] = brenax1; },
       "CBRENAX-2.KVX",
       "CBRENAX.KVX holds another student's lesson",
       {"CBRENAX.KVX"}},
      {"the student's own earlier save beside the other one",
       LessonRun("BRENAX.2", "OPC"),
       [&](MemoryFolder& f) {
         f.files["CBRENAX.KVX"] = brenax1;
         f.files["CBRENAX-2.KVX"] = LessonRun("BRENAX.2", "OPC").save();
       },
       "CBRENAX-2.KVX",
       "CBRENAX.KVX holds another student's lesson",
       {"CBRENAX.KVX"}},
      {"the student's own file after the other one was taken away",
       LessonRun("BRENAX.2", "OPC"),
       [&](MemoryFolder& f) { f.files["CBRENAX-2.KVX"] = LessonRun("BRENAX.2", "OPC").save(); },
       "CBRENAX-2.KVX",
       "this student's last save went to CBRENAX-2.KVX",
       {}},
      {"the same student's run before 3. RUN THIS PROGRAM AGAIN",
       LessonRun("BRENAX.0", "OPC"),
       [](MemoryFolder& f) { f.files["CBRENAX.KVX"] = LessonRun("BRENAX.0", "OPC").answer(1, " 1. BEACH  1 ").save(); },
       "CBRENAX.KVX",
       "",
       {}},
      {"two taken names",
       LessonRun("BRENAX.3", "OPC"),
       [&](MemoryFolder& f) {
         // The second name is taken too, by BRENAX.2, so BRENAX.3 moves on to the third. The note
         // still speaks only of the usual name, since that is where a teacher would look first.
         f.files["CBRENAX.KVX"] = brenax1;
         f.files["CBRENAX-2.KVX"] = LessonRun("BRENAX.2", "OPC").save();
       },
       "CBRENAX-3.KVX",
       "CBRENAX.KVX holds another student's lesson",
       {"CBRENAX.KVX", "CBRENAX-2.KVX"}},
      {"a file that is not a score file",
       LessonRun("BRENAX.2", "OPC"),
       [&](MemoryFolder& f) { f.files["CBRENAX.KVX"] = notes; },
       "CBRENAX-2.KVX",
       "CBRENAX.KVX is not a score file",
       {"CBRENAX.KVX"}},
      {"a file larger than any score file",
       LessonRun("BRENAX.2", "OPC"),
       [&](MemoryFolder& f) {
         // The content starts as a true save of this very student, and 1 << 20 blanks push it past
         // 1 MB. Its size alone must keep it from being taken for the student's own file.
         f.files["CBRENAX.KVX"] = LessonRun("BRENAX.2", "OPC").save() + std::string(1 << 20, ' ');
       },
       "CBRENAX-2.KVX",
       "CBRENAX.KVX is not a score file",
       {"CBRENAX.KVX"}},
      {"the student's own file, owned by another account in a sticky folder",
       LessonRun("BRENAX.2", "OPC"),
       [](MemoryFolder& f) {
         // By its content this file is the student's own and could be replaced, but it belongs to
         // another account. The save must therefore take the next name and leave the old file as
         // it is.
         f.files["CBRENAX.KVX"] = LessonRun("BRENAX.2", "OPC").save();
         f.othersFiles.insert("CBRENAX.KVX");
       },
       "CBRENAX-2.KVX",
       "CBRENAX.KVX belongs to another account, which alone may replace it",
       {"CBRENAX.KVX"}},
      {"a stop before sign-in beside a file of another kind",
       LessonRun("", ""),
       [&](MemoryFolder& f) { f.files[".KVX"] = notes; },
       "-2.KVX",
       ".KVX is not a score file",
       {".KVX"}},
      {"a login name holding \"/\"",
       LessonRun("BRE/AX", "OPC"),
       [](MemoryFolder&) {},
       "CBRE_AX.KVX",
       "the usual name CBRE/AX.KVX holds characters that disks refuse",
       {}},
      {"a refused name whose safe form is another student's",
       LessonRun("BRE?AX", "OPC"),
       [](MemoryFolder& f) { f.files["CBRE_AX.KVX"] = LessonRun("BRE_AX", "OPC").save(); },
       "CBRE_AX-2.KVX",
       "the usual name CBRE?AX.KVX holds characters that disks refuse; CBRE_AX.KVX holds another student's lesson",
       {"CBRE_AX.KVX"}},
  };
  for (const Case& c : cases) {
    MemoryFolder folder;
    c.arrange(folder);
    const Files before = folder.files;
    // The cases are const and save() changes its run, so each case works on a copy.
    LessonRun run = c.run;
    const std::string bytes = run.save();
    const manyfold::LessonSave save = manyfold::saveLessonFile(folder, bytes, run.owner());
    EXPECT_EQ(save.status, manyfold::Status::success()) << c.what;
    EXPECT_EQ(save.name, c.savedAs) << c.what;
    EXPECT_EQ(save.note, c.note) << c.what;
    EXPECT_EQ(folder.files[c.savedAs], bytes) << c.what;
    for (const std::string& name : c.kept) EXPECT_EQ(folder.files[name], before.at(name)) << c.what << ": " << name;
    // The folder grows by one file only if the chosen name is new. With two taken names it goes
    // from 2 files to 3; where the student's own file is replaced the count stays the same. A
    // temporary file left over would make it one too many.
    EXPECT_EQ(folder.files.size(), before.size() + (before.contains(c.savedAs) ? 0 : 1)) << c.what;
  }
}

TEST(SaveLessonFileTest, TheSecondStudentSavingAgainReplacesOnlyTheirOwnFile) {
  MemoryFolder folder;
  LessonRun first("BRENAX.1", "OPC");
  LessonRun second("BRENAX.2", "OPC");
  ASSERT_EQ(manyfold::saveLessonFile(folder, first.answer(1, " 1. BEACH").save(), first.owner()).name, "CBRENAX.KVX");
  ASSERT_EQ(manyfold::saveLessonFile(folder, second.save(), second.owner()).name, "CBRENAX-2.KVX");
  const std::string again = second.answer(1, " 1. BEACH").save();
  EXPECT_EQ(manyfold::saveLessonFile(folder, again, second.owner()).name, "CBRENAX-2.KVX");
  // This save brings no new answer, only a longer summary, and must still replace the stored file.
  // The last comparison expects exactly these bytes under the first student's name.
  const std::string firstAgain = first.save();
  EXPECT_EQ(manyfold::saveLessonFile(folder, firstAgain, first.owner()).name, "CBRENAX.KVX");
  EXPECT_EQ(folder.files, (Files{{"CBRENAX.KVX", firstAgain}, {"CBRENAX-2.KVX", again}}));
}

TEST(SaveLessonFileTest, AFreeNameThatAnotherComputerTakesMeanwhileIsChosenAgain) {
  MemoryFolder folder;
  const std::string brenax1 = LessonRun("BRENAX.1", "OPC").answer(1, " 1. BEACH").save();
  // The file isn't in the folder when the save begins but turns up while it is under way. The name
  // looked free, so the save must notice the newcomer, leave it whole and choose again.
  folder.savedMeanwhile["CBRENAX.KVX"] = brenax1;
  LessonRun run("BRENAX.2", "OPC");
  const std::string bytes = run.save();
  const manyfold::LessonSave save = manyfold::saveLessonFile(folder, bytes, run.owner());
  EXPECT_EQ(save.status, manyfold::Status::success());
  EXPECT_EQ(save.name, "CBRENAX-2.KVX");
  EXPECT_EQ(save.note, "CBRENAX.KVX holds another student's lesson");
  EXPECT_EQ(folder.files, (Files{{"CBRENAX.KVX", brenax1}, {"CBRENAX-2.KVX", bytes}}));
}

TEST(SaveLessonFileTest, WhenEveryNameOfTheSeriesIsTakenNothingIsReplaced) {
  MemoryFolder folder;
  folder.files["CBRENAX.KVX"] = "NOTES";
  // With the plain name this fills 100 names, the numbered ones running from 2 to 100. If the
  // series went any further, the save would find -101 free and succeed.
  for (int number = 2; number <= 100; ++number) folder.files["CBRENAX-" + std::to_string(number) + ".KVX"] = "NOTES";
  const Files before = folder.files;
  LessonRun run("BRENAX.2", "OPC");
  const manyfold::LessonSave save = manyfold::saveLessonFile(folder, run.save(), run.owner());
  EXPECT_EQ(save.status, manyfold::Status(manyfold::ResultCode::NameTaken,
                                          "no free name: CBRENAX.KVX and the names after it are all taken"));
  EXPECT_EQ(folder.files, before);
}

TEST(SaveLessonFileTest, LeftoversOfKilledSavesGoAndSavesUnderWayStay) {
  MemoryFolder folder;
  // Leftovers are told by the shape of their name, a dot, a .KVX name and ".saving" with or
  // without an ending, and by their age. Those of BAL.KVX go as well, although the save is for
  // CBRENAX.KVX.
  const std::string leftovers[] = {".CBRENAX.KVX.saving-123456", ".BAL.KVX.saving", ".BAL.KVX.saving~~"};
  const std::string kept[] = {".CBRENAX.KVX.saving-654321", ".notes.saving-draft", ".profile", "BAL.KVX"};
  for (const std::string& name : leftovers) {
    folder.files[name] = "HALF A FI";
    folder.ages[name] = 11min;
  }
  for (const std::string& name : kept) {
    folder.files[name] = "KEPT";
    folder.ages[name] = 1h;
  }
  // This has to follow the loop, which gave every kept file an age of one hour. The name has the
  // shape of a leftover, so only its two seconds protect it, while .notes.saving-draft stays at
  // any age because it holds no .KVX name.
  folder.ages[".CBRENAX.KVX.saving-654321"] = 2s;  // another machine's save, under way
  LessonRun run("BRENAX.2", "OPC");
  const std::string bytes = run.save();
  ASSERT_EQ(manyfold::saveLessonFile(folder, bytes, run.owner()).status, manyfold::Status::success());
  Files expected{{"CBRENAX.KVX", bytes}};
  for (const std::string& name : kept) expected[name] = "KEPT";
  EXPECT_EQ(folder.files, expected);
}

// A save whose every operation fails in turn, or is followed by a power cut, then a crash: "saved" is said
// only of a file that is whole and outlives the crash; no other student's file ever changes; the student's
// own file stays or holds the new save whole; no score file's name ever holds anything else.
TEST(SaveLessonFileCrashTest, NoFaultAtAnyOperationLosesALessonOrSaysSavedOfAFileThatIsNotSafe) {
  struct Case {
    std::string what;
    std::function<Files(LessonRun&)> folderBefore;  // given the run, whose next save is the one tried
    std::set<std::string> studentsOwn;              // of the names before: the student's own files
  };
  const std::string others = LessonRun("BRENAX.1", "OPC").answer(1, " 1. BEACH").save();
  const std::string balsFile = LessonRun("AL", "OPB").save();
  const Case cases[] = {
      {"a free name beside another student's file",
       [&](LessonRun&) {
         return Files{{"BAL.KVX", balsFile}};
       },
       {}},
      {"the usual name holds another student's file",
       [&](LessonRun&) {
         return Files{{"CBRENAX.KVX", others}, {"BAL.KVX", balsFile}};
       },
       {}},
      {"the student's last save of this run",
       [&](LessonRun& run) {
         // The stored file is made before the second answer is added. The save under test then
         // continues the same run and differs from the stored one by an answer and a summary
         // entry.
         Files files{{"CBRENAX.KVX", run.answer(1, " 1. BEACH").save()}, {"BAL.KVX", balsFile}};
         run.answer(2, " 2. CHURCH");
         return files;
       },
       {"CBRENAX.KVX"}},
      {"the student's earlier run after another student's file",
       [&](LessonRun&) {
         return Files{{"CBRENAX.KVX", others}, {"CBRENAX-2.KVX", manyfold::testing::earlierSave("BRENAX.2", "OPC")}};
       },
       {"CBRENAX-2.KVX"}},
      {"a leftover of a killed save",
       [&](LessonRun&) {
         return Files{{".CBRENAX.KVX.saving-123456", "HALF A"}, {"BAL.KVX", balsFile}};
       },
       {}},
  };
  int runs = 0;
  for (const Case& c : cases) {
    for (const Fault fault : manyfold::testing::kEveryFault) {
      // The loop has no fixed end, as the number of operations in a save depends on the case. It
      // tries a fault at operation 1, 2, 3 and so on until the save finishes before the fault is
      // reached.
      for (int operation = 1;; ++operation) {
        const std::string what = c.what + ", " + faultName(fault, operation);
        // Run and folder are built anew for each round, since a save lengthens the run's summaries
        // and a fault leaves its marks on the folder.
        LessonRun run("BRENAX.2", "OPC");
        MemoryFolder folder;
        folder.files = c.folderBefore(run);
        folder.ages[".CBRENAX.KVX.saving-123456"] = 1h;
        const Files before = folder.files;
        const std::string bytes = run.save();
        arrangeFault(folder, fault, operation);
        // It stays empty when the power cut is thrown out of the save. No claim of "saved" was
        // made then, but the checks on the files below still apply.
        std::optional<manyfold::LessonSave> save;
        try {
          save = manyfold::saveLessonFile(folder, bytes, run.owner());
          // The crash comes before the checks, so a save that reported success is judged by what
          // is left after it and not by what the folder showed a moment earlier.
          folder.crash();
        } catch (const manyfold::PowerCut&) {
        }
        // If a save takes 9 operations, the round with operation 10 ends with a count of 9 and
        // stops here. Only this innermost loop ends; the next fault starts again at operation 1.
        if (folder.operations < operation) break;  // the save took fewer operations: every one has been tried
        ++runs;
        const Files& after = folder.files;
        // A missing file becomes "(none)", which equals no content used here, so a lost file fails
        // the comparisons below with a readable text instead of an exception from at().
        const auto holding = [&](const std::string& name) { return after.contains(name) ? after.at(name) : "(none)"; };
        if (save && save->status.ok()) {
          EXPECT_EQ(holding(save->name), bytes) << what << ": said saved";
        }
        for (const auto& [name, stored] : before) {
          // Names with a leading dot are temporary files in these cases, and a fault may leave
          // them or remove them.
          if (name.starts_with('.')) continue;
          if (c.studentsOwn.contains(name)) {
            // Both contents are allowed whatever the save reported, because a failure after the
            // rename leaves the new file in place. A missing file or a mixture of the two matches
            // neither.
            EXPECT_TRUE(holding(name) == stored || holding(name) == bytes) << what << ": " << name;
          } else {
            EXPECT_EQ(holding(name), stored) << what << ": another student's " << name;
          }
        }
        for (const auto& [name, stored] : after) {
          if (name.starts_with('.') || before.contains(name)) continue;
          // This holds for failed saves too: a score file's name that wasn't there before may
          // appear only with the complete new bytes.
          EXPECT_EQ(stored, bytes) << what << ": " << name << " holds part of a save";
        }
      }
    }
  }
  // If the folder counted no operations, every inner loop would stop in its first round and the
  // test would pass without checking anything. The lower bound on the rounds rules that out.
  EXPECT_GT(runs, 100) << "every case takes a handful of operations";
}

}  // namespace
