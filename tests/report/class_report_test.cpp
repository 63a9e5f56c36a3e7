// The report over a class folder as teachers collect it: two sections, a browser's second download of a
// file, a link, one student's two lessons (the earlier one in earlier/), a file an editor saved with a
// byte-order mark and a stop before sign-in. Every figure is checked against the table worked out by hand
// from the lessons below and the item bank's classes.
#include "report/class_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/made_up_class.h"
#include "harness/temporary_folder.h"
#include "report/report_text.h"

namespace manyfold {
namespace {

namespace fs = std::filesystem;
using script::ItemAnswers;
using script::LessonPlan;

// Item `slot` with its spelling missed once, everything else right at the first try.
ItemAnswers spellingMissed(int slot) {
  ItemAnswers answers = script::rightAnswers(slot);
  answers.spelling.insert(answers.spelling.begin(), script::wrongChoice(answers.spelling.back()));
  return answers;
}

LessonPlan plan(const std::string& login, const std::string& section, int items, ItemAnswers (*answer)(int)) {
  LessonPlan lesson;
  lesson.loginName = login;
  lesson.classSection = section;
  for (int slot = 1; slot <= items; ++slot) lesson.items.push_back(answer(slot));
  return lesson;
}

// The one file a lesson played on `day` at 09:00 saves.
std::pair<std::string, std::string> played(const LessonPlan& lesson, std::chrono::local_days day) {
  using namespace std::chrono;
  ScriptedLesson run;
  run.clock.time = LocalTime{day + 9h};
  script::playLesson(run.device, lesson);
  run.run();
  EXPECT_EQ(run.folder.files.size(), 1u);
  return *run.folder.files.begin();
}

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// | file                 | student | class | lesson                                              |
// | AANNA.KVX            | ANNA    | OPA   | 80 items, all right at the first try                |
// | AANNA (1).KVX        | (copy)  |       | the same bytes, a browser's second download         |
// | earlier/ABO.KVX      | BO      | OPA   | Monday: items 1-5 missed at every question, 6-10 right |
// | ABO.KVX              | BO      | OPA   | Wednesday: 30 items, the spelling of 1-3 missed     |
// | BCEM.KVX             | CEM     | OPB   | 10 items, each missed at every question             |
// | BDENIZ.KVX           | DENIZ   | OPB   | 80 items, the spelling of 1-40 missed               |
// | LINK.KVX             | (copy)  |       | a symbolic link to BDENIZ.KVX                       |
// | BELIF.KVX            | ELIF    | OPB   | 30 items all right, saved with a byte-order mark    |
// | .KVX                 |         |       | a stop before sign-in                               |
class MixedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace std::chrono;
    const local_days monday = local_days{2026y / March / 9};
    const fs::path folder = scratch.path();
    fs::create_directory(folder / "earlier");
    const auto anna = played(plan("ANNA", "OPA", 80, script::rightAnswers), monday);
    writeFile(folder / anna.first, anna.second);
    writeFile(folder / "AANNA (1).KVX", anna.second);
    LessonPlan boMonday = plan("BO", "OPA", 10, script::rightAnswers);
    for (int slot = 1; slot <= 5; ++slot) boMonday.items[slot - 1] = script::wrongThenRight(slot, "X");
    writeFile(folder / "earlier" / "ABO.KVX", played(boMonday, monday).second);
    LessonPlan boWednesday = plan("BO", "OPA", 30, script::rightAnswers);
    for (int slot = 1; slot <= 3; ++slot) boWednesday.items[slot - 1] = spellingMissed(slot);
    writeFile(folder / "ABO.KVX", played(boWednesday, monday + days(2)).second);
    writeFile(
        folder / "BCEM.KVX",
        played(plan("CEM", "OPB", 10, [](int slot) { return script::wrongThenRight(slot, "X"); }), monday).second);
    LessonPlan deniz = plan("DENIZ", "OPB", 80, script::rightAnswers);
    for (int slot = 1; slot <= 40; ++slot) deniz.items[slot - 1] = spellingMissed(slot);
    writeFile(folder / "BDENIZ.KVX", played(deniz, monday).second);
    fs::create_symlink("BDENIZ.KVX", folder / "LINK.KVX");
    writeFile(folder / "BELIF.KVX",
              "\xEF\xBB\xBF" + played(plan("ELIF", "OPB", 30, script::rightAnswers), monday).second);
    ScriptedLesson beforeSignIn;
    beforeSignIn.device.when("CAPS LOCK").type("X").when("PRESS S").teacherKey().when("YOUR CHOICE").type("1\r");
    beforeSignIn.run();
    writeFile(folder / ".KVX", beforeSignIn.folder.files.at(".KVX"));
  }

  ClassReport reportOf(const ReportOptions& options = {}) {
    ReadResult<ClassReport> read = readClassReport(scratch.path(), "7b", options, "2026-03-12");
    EXPECT_TRUE(read.value) << read.problem;
    return read.value ? std::move(*read.value) : ClassReport{};
  }

  testing::TemporaryFolder scratch{"manyfold-mixed"};
};

const Student* studentNamed(const ClassReport& report, const std::string& login) {
  for (const Student& student : report.students) {
    if (student.latest.loginName == login) return &student;
  }
  return nullptr;
}

TEST_F(MixedFolderTest, StudentsNotFiles) {
  const ClassReport report = reportOf();
  EXPECT_TRUE(report.skipped.empty()) << report.skipped.front().fileName << ": " << report.skipped.front().reason;
  EXPECT_EQ(filesText(report.summary), "5 students, 9 files: 2 copies, 1 earlier lesson, 1 stop before sign-in");
  std::vector<std::string> students;
  for (const Student& student : report.students)
    students.push_back(student.latest.classSection + " " + student.latest.loginName);
  EXPECT_EQ(students, (std::vector<std::string>{"OPA ANNA", "OPA BO", "OPB CEM", "OPB DENIZ", "OPB ELIF"}));
}

TEST_F(MixedFolderTest, EachStudentsLatestLessonIsTheirResultAndTheEarlierOnesTheirTrend) {
  const ClassReport report = reportOf();
  struct Case {
    std::string login;
    std::string date;
    int reached;
    FirstTries spelling;
    FirstTries sound;
    FirstTries sentence;
    std::string trend;
  };
  const Case cases[] = {
      {"ANNA", "2026-03-09", 80, {80, 80}, {80, 80}, {80, 80}, "100%"},
      {"BO", "2026-03-11", 30, {30, 27}, {30, 30}, {30, 30}, "50% > 97%"},
      {"CEM", "2026-03-09", 10, {10, 0}, {10, 0}, {10, 0}, "0%"},
      {"DENIZ", "2026-03-09", 80, {80, 40}, {80, 80}, {80, 80}, "83%"},
      {"ELIF", "2026-03-09", 30, {30, 30}, {30, 30}, {30, 30}, "100%"},
  };
  for (const Case& c : cases) {
    const Student* student = studentNamed(report, c.login);
    ASSERT_NE(student, nullptr) << c.login;
    EXPECT_EQ(student->latest.date, c.date) << c.login;
    EXPECT_EQ(student->latest.itemsReached, c.reached) << c.login;
    EXPECT_EQ(student->latest.spelling, c.spelling) << c.login;
    EXPECT_EQ(student->latest.pronunciation, c.sound) << c.login;
    EXPECT_EQ(student->latest.sentence, c.sentence) << c.login;
    EXPECT_EQ(trendText(*student), c.trend) << c.login;
  }
  const Student* bo = studentNamed(report, "BO");
  ASSERT_EQ(bo->earlier.size(), 1u);
  EXPECT_EQ(bo->earlier[0].fileName, "earlier/ABO.KVX");
  EXPECT_EQ(bo->earlier[0].spelling, (FirstTries{10, 5}));
  EXPECT_EQ(studentNamed(report, "ANNA")->latest.lastScore, 240);
}

TEST_F(MixedFolderTest, AccuracyByQuestionTypeByRuleAndBySection) {
  const ClassReport report = reportOf();
  EXPECT_EQ(report.summary.spelling, (FirstTries{230, 177}));
  EXPECT_EQ(report.summary.pronunciation, (FirstTries{230, 220}));
  EXPECT_EQ(report.summary.sentence, (FirstTries{230, 220}));
  struct Rule {
    std::string name;
    int items;
    FirstTries tries;
  };
  // The classes of items 1-80, 1-30 and 1-10 in the bank, counted over the lessons' items and misses.
  const Rule rules[] = {{"spelling ES", 11, {34, 24}},    {"spelling S", 52, {137, 110}}, {"spelling IES", 3, {10, 8}},
                        {"spelling OTHER", 14, {49, 35}}, {"sound S", 14, {40, 38}},      {"sound Z", 38, {97, 94}},
                        {"sound EZ", 15, {46, 44}},       {"sound OTHER", 13, {47, 44}}};
  ASSERT_EQ(report.rules.size(), std::size(rules));
  for (std::size_t index = 0; index < std::size(rules); ++index) {
    EXPECT_EQ(ruleName(report.rules[index]), rules[index].name);
    EXPECT_EQ(report.rules[index].items, rules[index].items) << rules[index].name;
    EXPECT_EQ(report.rules[index].tries, rules[index].tries) << rules[index].name;
  }
  // BEACH's spelling: missed by BO, CEM and DENIZ of the five.
  ASSERT_FALSE(report.rules[0].hardest.empty());
  EXPECT_EQ(report.rules[0].hardest[0].singular, "BEACH");
  EXPECT_EQ(report.rules[0].hardest[0].spelling, (FirstTries{5, 2}));
  ASSERT_EQ(report.sections.size(), 2u);
  EXPECT_EQ(report.sections[0].section, "OPA");
  EXPECT_EQ(report.sections[0].students, 2);
  EXPECT_EQ(report.sections[0].spelling, (FirstTries{110, 107}));
  EXPECT_EQ(report.sections[1].section, "OPB");
  EXPECT_EQ(report.sections[1].students, 3);
  EXPECT_EQ(report.sections[1].needHelp, 2);
  EXPECT_EQ(report.sections[1].spelling, (FirstTries{120, 70}));
}

TEST_F(MixedFolderTest, WhoNeedsHelpAndWhy) {
  struct Case {
    int below;
    std::vector<std::string> needing;  // "LOGIN: reason; reason"
  };
  const Case cases[] = {
      {60,
       {"CEM: spelling 0% (0 of 10) right at the first try; sound 0% (0 of 10) right at the first try; sentence 0% "
        "(0 of 10) right at the first try; struggling: 3 wrong tries or more at each of items 1 to 10 (30 in all)",
        "DENIZ: spelling 50% (40 of 80) right at the first try"}},
      {50,
       {"CEM: spelling 0% (0 of 10) right at the first try; sound 0% (0 of 10) right at the first try; sentence "
        "0% (0 of 10) right at the first try; struggling: 3 wrong tries or more at each of items 1 to 10 (30 in all)"}},
      {91,
       {"BO: spelling 90% (27 of 30) right at the first try",
        "CEM: spelling 0% (0 of 10) right at the first try; sound 0% (0 of 10) right at the first try; sentence 0% "
        "(0 of 10) right at the first try; struggling: 3 wrong tries or more at each of items 1 to 10 (30 in all)",
        "DENIZ: spelling 50% (40 of 80) right at the first try"}},
  };
  for (const Case& c : cases) {
    ReportOptions options;
    options.belowPercent = c.below;
    std::vector<std::string> needing;
    const ClassReport report = reportOf(options);
    for (const Student* student : studentsNeedingHelp(report)) {
      std::string line = student->latest.loginName + ":";
      for (const std::string& reason : student->helpReasons) line += (line.back() == ':' ? " " : "; ") + reason;
      needing.push_back(line);
    }
    EXPECT_EQ(needing, c.needing) << "below " << c.below;
  }
}

TEST_F(MixedFolderTest, OneSectionOneStudentAndTheStudentsOrder) {
  auto logins = [](const ClassReport& report) {
    std::vector<std::string> names;
    for (const Student& student : report.students) names.push_back(student.latest.loginName);
    return names;
  };
  struct Case {
    ReportOptions options;
    std::vector<std::string> logins;
  };
  const Case cases[] = {
      {{60, "OPB", "", StudentOrder::Class, {}}, {"CEM", "DENIZ", "ELIF"}},
      {{60, "a", "", StudentOrder::Class, {}}, {"ANNA", "BO"}},
      {{60, "", "deniz", StudentOrder::Class, {}}, {"DENIZ"}},
      {{60, "", "", StudentOrder::Accuracy, {}}, {"CEM", "DENIZ", "BO", "ANNA", "ELIF"}},
      {{60, "", "", StudentOrder::Reached, {}}, {"CEM", "BO", "ELIF", "ANNA", "DENIZ"}},
      {{60, "OPB", "", StudentOrder::Name, {}}, {"CEM", "DENIZ", "ELIF"}},
  };
  for (const Case& c : cases) EXPECT_EQ(logins(reportOf(c.options)), c.logins);
  const ClassReport opb = reportOf({60, "OPB", "", StudentOrder::Class, {}});
  EXPECT_EQ(opb.summary.spelling, (FirstTries{120, 70}));
  EXPECT_EQ(filesText(opb.summary), "3 students, 3 files");
}

TEST_F(MixedFolderTest, AStudentsPageListsEveryQuestionMissedWithTheAnswersAndTheRightOne) {
  const ClassReport report = reportOf();
  const std::vector<MissedQuestion> missed = missedQuestions(*studentNamed(report, "BO"), report.bank);
  ASSERT_EQ(missed.size(), 3u);
  // BEACH is ES, GRASS OTHER, CAKE S: the wrong choice given is the first class that is not the right one.
  EXPECT_EQ(missed[0], (MissedQuestion{1, "BEACH", ItemQuestion::Spelling, {"S"}, "ES"}));
  EXPECT_EQ(missed[1], (MissedQuestion{2, "GRASS", ItemQuestion::Spelling, {"ES"}, "OTHER"}));
  EXPECT_EQ(missed[2], (MissedQuestion{3, "CAKE", ItemQuestion::Spelling, {"ES"}, "S"}));
  const std::vector<MissedQuestion> cem = missedQuestions(*studentNamed(report, "CEM"), report.bank);
  ASSERT_EQ(cem.size(), 30u);
  EXPECT_EQ(cem[2], (MissedQuestion{1, "BEACH", ItemQuestion::Sentence, {"X"}, "BEACHES"}));
}

}  // namespace
}  // namespace manyfold
