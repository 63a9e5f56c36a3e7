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

#include "harness/temporary_folder.h"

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

FoldedLesson lessonOf(const std::string& file, const std::string& date, const std::string& time, int saves,
                      std::uint64_t digest) {
  FoldedLesson lesson;
  lesson.row.fileName = file;
  lesson.row.loginName = "BO";
  lesson.row.classSection = "OPA";
  lesson.row.date = date;
  lesson.row.time = time;
  lesson.saves = saves;
  lesson.logDigest = digest;
  return lesson;
}

// Monday's lesson saved at its stop and again from the teacher's menu, a browser's copy of that, and
// Wednesday's lesson: in whatever order the files come, Wednesday's is the result, Monday's later save the
// one earlier lesson, and the other two are copies.
TEST(AddLessonTest, TheSameStudentsLessonsFoldTheSameInAnyOrder) {
  std::vector<FoldedLesson> lessons = {lessonOf("earlier/ABO.KVX", "2026-03-09", "09:10:00", 1, 1),
                                       lessonOf("ABO (1).KVX", "2026-03-09", "09:10:00", 1, 1),
                                       lessonOf("earlier/ABO 2.KVX", "2026-03-09", "09:12:00", 2, 1),
                                       lessonOf("ABO.KVX", "2026-03-11", "09:05:00", 1, 2)};
  std::vector<int> order = {0, 1, 2, 3};
  do {
    ClassFolder folder;
    for (int index : order) addLesson(folder, lessons[static_cast<std::size_t>(index)]);
    ASSERT_EQ(folder.students.size(), 1u);
    const StudentLessons& bo = folder.students.begin()->second;
    EXPECT_EQ(bo.latest.row.fileName, "ABO.KVX");
    ASSERT_EQ(bo.earlier.size(), 1u);
    EXPECT_EQ(bo.earlier[0].fileName, "earlier/ABO 2.KVX");
    EXPECT_EQ(folder.copies, 2);
    EXPECT_EQ(folder.filesRead, 4);
  } while (std::next_permutation(order.begin(), order.end()));
}

// The later of two saves: the later day, then the later time, then the more saves (the stop's save and a
// "4. SAVE SCORES" within the same second).
TEST(SavedLaterTest, TheDayThenTheTimeThenTheNumberOfSaves) {
  struct Case {
    FoldedLesson later;
    FoldedLesson earlier;
  };
  const Case cases[] = {
      {lessonOf("A", "2026-03-10", "08:00:00", 1, 1), lessonOf("B", "2026-03-09", "09:00:00", 3, 1)},
      {lessonOf("A", "2026-03-09", "09:00:01", 1, 1), lessonOf("B", "2026-03-09", "09:00:00", 3, 1)},
      {lessonOf("A", "2026-03-09", "09:00:00", 2, 1), lessonOf("B", "2026-03-09", "09:00:00", 1, 1)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(savedLater(c.later, c.earlier)) << c.later.row.time << " " << c.later.saves;
    EXPECT_FALSE(savedLater(c.earlier, c.later)) << c.later.row.time << " " << c.later.saves;
  }
  const FoldedLesson same = lessonOf("A", "2026-03-09", "09:00:00", 2, 1);
  EXPECT_FALSE(savedLater(same, same));
}

// A student's lesson runs of four days, the latest saved twice within one second: in whatever order the
// files come, the second save of the latest run is the result and the other runs stand in time order, so
// that the trend reads from the oldest.
TEST(AddLessonTest, EarlierLessonsStandInTimeOrderAndTheSecondSaveOfASecondIsTheLatest) {
  const std::vector<FoldedLesson> lessons = {lessonOf("earlier/ABO.KVX", "2026-03-09", "09:10:00", 1, 1),
                                             lessonOf("earlier/ABO-2.KVX", "2026-03-10", "09:10:00", 1, 2),
                                             lessonOf("earlier/ABO-3.KVX", "2026-03-10", "11:00:00", 1, 3),
                                             lessonOf("ABO (1).KVX", "2026-03-12", "09:05:00", 1, 4),
                                             lessonOf("ABO.KVX", "2026-03-12", "09:05:00", 2, 4)};
  std::vector<int> order = {0, 1, 2, 3, 4};
  do {
    ClassFolder folder;
    for (int index : order) addLesson(folder, lessons[static_cast<std::size_t>(index)]);
    const StudentLessons& bo = folder.students.begin()->second;
    EXPECT_EQ(bo.latest.row.fileName, "ABO.KVX");
    EXPECT_EQ(bo.latest.saves, 2);
    std::vector<std::string> earlier;
    for (const StudentRow& row : bo.earlier) earlier.push_back(row.fileName);
    EXPECT_EQ(earlier, (std::vector<std::string>{"earlier/ABO.KVX", "earlier/ABO-2.KVX", "earlier/ABO-3.KVX"}));
    EXPECT_EQ(folder.copies, 1);
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
}  // namespace manyfold
