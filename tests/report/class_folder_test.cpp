// Reading a folder on disk: which names are score files, and files that are not plain files, which are
// never opened for a wait.
#include "report/class_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/made_up_class.h"
#include "harness/temporary_folder.h"
#include "scorefile/read_score_file.h"

namespace manyfold {
namespace {

TEST(IsScoreFileNameTest, EndsInKvxInAnyCase) {
  for (const char* name : {"CBRENAX.KVX", "BAL.KVX", ".KVX", "cbrenax.kvx", "Bal.Kvx", "A B.KVX"}) {
    EXPECT_TRUE(isScoreFileName(name)) << name;
  }
  for (const char* name : {"", "KVX", "BAL.KVX.saving-12", ".BAL.KVX.saving-3", "BAL.KV", "BAL.TXT", "BALKVX"}) {
    EXPECT_FALSE(isScoreFileName(name)) << name;
  }
}

TEST(ReadClassFolderTest, OnlyPlainFilesAreReadAndAMissingFolderSaysWhy) {
  testing::TemporaryFolder folder("manyfold-class");
  std::filesystem::create_directory(folder.path() / "FOLDER.KVX");
  ASSERT_EQ(::mkfifo((folder.path() / "PIPE.KVX").c_str(), 0600), 0);
  std::ofstream(folder.path() / "NOTES.TXT") << "not a score file's name";
  ItemBank bank;
  loadItemBank(bank);
  const ReadResult<ClassFolder> read = readClassFolder(folder.path(), bank);
  ASSERT_TRUE(read.value) << read.problem;
  EXPECT_TRUE(read.value->students.empty());
  EXPECT_EQ(read.value->filesRead, 0);
  EXPECT_EQ(read.value->skipped,
            (std::vector<SkippedFile>{{"FOLDER.KVX", "a folder, not a file"}, {"PIPE.KVX", "not a plain file"}}));

  const ReadResult<ClassFolder> missing = readClassFolder(folder.path() / "missing", bank);
  EXPECT_FALSE(missing.value);
  EXPECT_EQ(missing.problem, "No such file or directory");
}

// The lesson of one played run, folded as the report folds its file.
FoldedLesson folded(const script::LessonPlan& plan, std::chrono::local_days day, const std::string& fileName) {
  using namespace std::chrono;
  ScriptedLesson run;
  run.clock.time = LocalTime{day + 9h};
  script::playLesson(run.device, plan);
  run.run();
  EXPECT_EQ(run.folder.files.size(), 1u);
  ItemBank bank;
  loadItemBank(bank);
  ReadResult<ScoreFileRecords> records = parseScoreFile(run.folder.files.begin()->second, bank);
  EXPECT_TRUE(records.value) << records.problem;
  return foldLesson(*records.value, fileName, bank);
}

script::LessonPlan boWith(int items, int extraSaves) {
  script::LessonPlan plan;
  plan.loginName = "BO";
  for (int slot = 1; slot <= items; ++slot) plan.items.push_back(script::rightAnswers(slot));
  plan.extraSaves = extraSaves;
  return plan;
}

LessonRun runOf(const std::string& id) {
  return {id, "192.168.1.31", "2026-03-09T08:00:00Z", "2026-03-09T08:10:00Z", "BO", "OPA"};
}

// Monday's lesson saved at its stop and again from the teacher's menu, a browser's copy of the first save,
// and Wednesday's lesson: in whatever order the files come, Wednesday's is the result, Monday's later save
// the one earlier lesson, and the other two are copies.
TEST(AddLessonTest, TheSameStudentsLessonsFoldTheSameInAnyOrder) {
  using namespace std::chrono;
  const local_days monday = local_days{2026y / March / 9};
  ItemBank bank;
  loadItemBank(bank);
  std::vector<FoldedLesson> lessons = {
      folded(boWith(5, 0), monday, "earlier/ABO.KVX"), folded(boWith(5, 0), monday, "ABO (1).KVX"),
      folded(boWith(5, 1), monday, "earlier/ABO 2.KVX"), folded(boWith(8, 0), monday + days(2), "ABO.KVX")};
  std::vector<int> order = {0, 1, 2, 3};
  do {
    ClassFolder folder;
    for (int index : order) addLesson(folder, lessons[static_cast<std::size_t>(index)], bank);
    ASSERT_EQ(folder.students.size(), 1u);
    const StudentLessons& bo = folder.students.begin()->second;
    ASSERT_EQ(bo.lessons.size(), 2u);
    EXPECT_EQ(bo.latest().row.fileName, "ABO.KVX");
    EXPECT_EQ(bo.lessons[0].row.fileName, "earlier/ABO 2.KVX");
    EXPECT_EQ(folder.copies, 2);
    EXPECT_EQ(folder.filesRead, 4);
  } while (std::next_permutation(order.begin(), order.end()));
}

// The later of two saves: the later day, then the later time, then the more saves (the stop's save and a
// "4. SAVE SCORES" within the same second).
TEST(SavedLaterTest, TheDayThenTheTimeThenTheNumberOfSaves) {
  const auto lessonOf = [](const std::string& date, const std::string& time, std::size_t saves) {
    FoldedLesson lesson;
    lesson.row.loginName = "BO";
    lesson.row.date = date;
    lesson.row.time = time;
    lesson.scores.assign(saves, 10);
    return lesson;
  };
  struct Case {
    FoldedLesson later;
    FoldedLesson earlier;
  };
  const Case cases[] = {
      {lessonOf("2026-03-10", "08:00:00", 1), lessonOf("2026-03-09", "09:00:00", 3)},
      {lessonOf("2026-03-09", "09:00:01", 1), lessonOf("2026-03-09", "09:00:00", 3)},
      {lessonOf("2026-03-09", "09:00:00", 2), lessonOf("2026-03-09", "09:00:00", 1)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(savedLater(c.later, c.earlier)) << c.later.row.time << " " << c.later.scores.size();
    EXPECT_FALSE(savedLater(c.earlier, c.later)) << c.later.row.time << " " << c.later.scores.size();
  }
  const FoldedLesson same = lessonOf("2026-03-09", "09:00:00", 2);
  EXPECT_FALSE(savedLater(same, same));
}

// A student's lesson runs of four days: in whatever order the files come, the latest is the result and the
// other runs stand in time order, so that the trend reads from the oldest.
TEST(AddLessonTest, EarlierLessonsStandInTimeOrder) {
  using namespace std::chrono;
  const local_days monday = local_days{2026y / March / 9};
  ItemBank bank;
  loadItemBank(bank);
  const std::vector<FoldedLesson> lessons = {
      folded(boWith(5, 0), monday, "earlier/ABO.KVX"), folded(boWith(6, 0), monday + days(1), "earlier/ABO-2.KVX"),
      folded(boWith(7, 0), monday + days(2), "earlier/ABO-3.KVX"), folded(boWith(8, 0), monday + days(3), "ABO.KVX")};
  std::vector<int> order = {0, 1, 2, 3};
  do {
    ClassFolder folder;
    for (int index : order) addLesson(folder, lessons[static_cast<std::size_t>(index)], bank);
    const StudentLessons& bo = folder.students.begin()->second;
    std::vector<std::string> saved;
    for (const FoldedLesson& lesson : bo.lessons) saved.push_back(lesson.row.fileName);
    EXPECT_EQ(saved,
              (std::vector<std::string>{"earlier/ABO.KVX", "earlier/ABO-2.KVX", "earlier/ABO-3.KVX", "ABO.KVX"}));
    EXPECT_EQ(folder.copies, 0);
  } while (std::next_permutation(order.begin(), order.end()));
}

// The class server's upload log tells runs apart that their answers cannot: the same answers under two run
// ids are two lessons; the same run id with a later save is one; a file without a run id is a run of its own.
TEST(AddLessonTest, TwoRunIdsAreTwoRunsEvenWithTheSameAnswers) {
  using namespace std::chrono;
  const local_days monday = local_days{2026y / March / 9};
  ItemBank bank;
  loadItemBank(bank);
  const std::string runA(32, 'a');
  const std::string runB(32, 'b');
  struct Case {
    const char* what;
    std::optional<LessonRun> first;
    std::optional<LessonRun> second;
    std::size_t lessons;
  };
  const Case cases[] = {
      {"no log", std::nullopt, std::nullopt, 1},
      {"one run id", runOf(runA), runOf(runA), 1},
      {"two run ids", runOf(runA), runOf(runB), 2},
      {"a run id and a file of no log line", runOf(runA), std::nullopt, 1},
      {"two files without run ids", runOf(""), runOf(""), 2},
  };
  for (const Case& c : cases) {
    FoldedLesson first = folded(boWith(5, 0), monday, "ABO.KVX");
    FoldedLesson second = folded(boWith(5, 1), monday, "ABO-2.KVX");
    if (c.first) first.run = std::make_shared<const LessonRun>(*c.first);
    if (c.second) second.run = std::make_shared<const LessonRun>(*c.second);
    StudentLessons student;
    addLesson(student, first, bank);
    addLesson(student, second, bank);
    EXPECT_EQ(student.lessons.size(), c.lessons) << c.what;
  }
}

}  // namespace
}  // namespace manyfold
