// Who needs help, who is behind, and tomorrow's lesson: the rules over counts as tables of cases, then
// classes of real lessons played and read back from their files: a strong class after a 15-minute lesson
// (no one flagged), a guesser and a struggler among steady students (each named for what they did), a
// student far behind the others of the same lesson, and a class whose plural classes and words tell
// tomorrow's lesson.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/temporary_folder.h"
#include "report/class_report.h"
#include "report/help_rules.h"
#include "report/report_text.h"
#include "report/terminal_report.h"
#include "support/played_lessons.h"

namespace manyfold {
namespace {

namespace fs = std::filesystem;
using script::ItemAnswers;
using testing::lessonOf;

ItemWrongTries item(int slot, int fresh, int repeated = 0) {
  return {slot, fresh, repeated, ItemQuestion::Spelling, fresh + repeated};
}

TEST(HelpRulesTest, AShareCountsOnlyWithEnoughFirstTries) {
  struct Case {
    int right;
    int judged;
    bool below;
  };
  const Case cases[] = {{0, 9, false}, {5, 10, true}, {6, 10, false}, {59, 100, true}, {60, 100, false}, {0, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(belowShare(c.right, c.judged, 60), c.below) << c.right << " of " << c.judged;
}

TEST(HelpRulesTest, StrugglingIsManyNewWrongTriesAtOneItemOrAtSeveralInARow) {
  struct Case {
    const char* what;
    std::vector<ItemWrongTries> items;
    std::optional<Struggle> struggle;
  };
  const Case cases[] = {
      {"none wrong", {item(1, 0), item(2, 0), item(3, 0)}, std::nullopt},
      {"six new wrong tries at one item", {item(1, 1), item(2, 6)}, Struggle{2, 2, 6}},
      {"five are not enough", {item(1, 5)}, std::nullopt},
      {"three each at three in a row",
       {item(1, 0), item(2, 3), item(3, 4), item(4, 3), item(5, 0)},
       Struggle{2, 4, 10}},
      {"a run broken by an easy item", {item(1, 3), item(2, 3), item(3, 1), item(4, 3)}, std::nullopt},
      {"not in a row when an item is missing", {item(1, 3), item(2, 3), item(4, 3)}, std::nullopt},
      {"answers given again are guessing, not struggling", {item(1, 1, 40)}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(struggleIn(c.items), c.struggle) << c.what;
}

TEST(HelpRulesTest, GuessingIsAWrongAnswerGivenAgainAfterItWasShownWrong) {
  WrongTryCounter cycling(7);
  for (int round = 0; round < 4; ++round) {
    for (const char* choice : {"ES", "S", "OTHER"}) cycling.answer(ItemQuestion::Spelling, choice, Verdict::Wrong);
  }
  cycling.answer(ItemQuestion::Spelling, "IES", Verdict::Right);
  cycling.answer(ItemQuestion::Sentence, "CITYS", Verdict::Wrong);
  EXPECT_EQ(cycling.tries(), (ItemWrongTries{7, 4, 9, ItemQuestion::Spelling, 13}));
  // The same word at two questions is no repeat: each question keeps its own answers.
  WrongTryCounter twoQuestions(1);
  twoQuestions.answer(ItemQuestion::Spelling, "S", Verdict::Wrong);
  twoQuestions.answer(ItemQuestion::Pronunciation, "S", Verdict::Wrong);
  EXPECT_EQ(twoQuestions.tries().repeatedAtOneQuestion, 0);

  EXPECT_EQ(guessIn({item(1, 2, 2), item(2, 0, 0)}), std::nullopt);
  EXPECT_EQ(guessIn({item(1, 3, 3), item(2, 3, 80), item(3, 0)}), (Guess{2, ItemQuestion::Spelling, 80, 83, 2}));
}

TEST(HelpRulesTest, BehindIsFarBelowTheMedianOfALessonOfEnoughStudents) {
  EXPECT_EQ(medianOf({}), 0);
  EXPECT_EQ(medianOf({12, 3, 14}), 12);
  EXPECT_EQ(medianOf({12, 3, 14, 11}), 11.5);
  struct Case {
    int reached;
    double median;
    int students;
    bool behind;
  };
  const Case cases[] = {{3, 12, 20, true}, {5, 12, 20, true},  {6, 12, 20, false}, {3, 12, 4, false},
                        {2, 6, 20, false}, {39, 80, 20, true}, {40, 80, 20, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(behindMedian(c.reached, c.median, c.students), c.behind) << c.reached << " of " << c.median;
  }
}

TEST(CompactAnswersTest, LongRepeatsAreShownShort) {
  const std::vector<std::string> esEverywhere(336, "ES");
  std::vector<std::string> cycling;
  for (int round = 0; round < 27; ++round) {
    for (const char* choice : {"ES", "S", "OTHER"}) cycling.emplace_back(choice);
  }
  cycling.emplace_back("ES");
  cycling.emplace_back("S");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"S"}, "S"},
      {{"S", "ES", "S"}, "S, ES, S"},
      {{"BEACH", "", ""}, "BEACH, (empty line) x2"},
      {esEverywhere, "ES x336"},
      {cycling, "83 wrong tries: ES x28, S x28, OTHER x27"},
  };
  for (const auto& [answers, text] : cases) EXPECT_EQ(compactAnswers(answers), text) << text;
}

// Item `slot` with the given question missed once at the first try, the others right at once.
ItemAnswers missedOnce(int slot, ItemQuestion question) {
  ItemAnswers answers = script::rightAnswers(slot);
  const NounItem noun = script::lessonItem(slot);
  if (question == ItemQuestion::Spelling)
    answers.spelling.insert(answers.spelling.begin(), script::wrongChoice(noun.spellingCode));
  if (question == ItemQuestion::Pronunciation)
    answers.sound.insert(answers.sound.begin(), script::wrongChoice(noun.soundCode));
  if (question == ItemQuestion::Sentence) answers.typed.insert(answers.typed.begin(), noun.answer + "S");
  return answers;
}

class LessonOfAClassTest : public ::testing::Test {
 protected:
  void add(const script::LessonPlan& plan, std::chrono::local_days day = kMonday) {
    using namespace std::chrono;
    const auto [name, bytes] = testing::playedAt(plan, LocalTime{day + 9h + minutes(files_++)});
    std::ofstream(scratch.path() / (std::to_string(files_) + name), std::ios::binary) << bytes;
  }

  ClassReport report() {
    ReadResult<ClassReport> read = readClassReport(scratch.path(), "7b", {}, "2026-03-09");
    EXPECT_TRUE(read.value) << read.problem;
    return read.value ? std::move(*read.value) : ClassReport{};
  }

  static std::vector<std::string> named(const std::vector<const Student*>& students) {
    std::vector<std::string> names;
    for (const Student* student : students) {
      std::string line = shownStudent(*student);
      for (const std::string& reason : student->helpReasons) line += "; " + reason;
      names.push_back(line);
    }
    return names;
  }

  // A steady student's 15-minute lesson: `items` items, one question of about every tenth missed.
  static script::LessonPlan steady(const std::string& login, int items, int seed) {
    return lessonOf(login, "OPA", items, [seed](int slot) {
      const int turn = (slot + seed) % 4;
      return turn == 3 ? script::rightAnswers(slot) : missedOnce(slot, static_cast<ItemQuestion>(turn));
    });
  }

  static constexpr std::chrono::local_days kMonday{std::chrono::year{2026} / std::chrono::March / 9};
  testing::TemporaryFolder scratch{"manyfold-help"};
  int files_ = 0;
};

TEST_F(LessonOfAClassTest, AStrongClassAfterAFifteenMinuteLessonHasNoOneToHelp) {
  // Twenty students who reached 11 to 13 items, each missing about a tenth of the questions, spread out.
  for (int student = 0; student < 20; ++student) {
    add(lessonOf("S" + std::to_string(student), "OPA", 11 + student % 3, [student](int slot) {
      return (slot * 7 + student) % 4 == 0 ? missedOnce(slot, static_cast<ItemQuestion>((slot + student) % 3))
                                           : script::rightAnswers(slot);
    }));
  }
  const ClassReport strong = report();
  ASSERT_EQ(strong.students.size(), 20u);
  for (const Student& student : strong.students) {
    EXPECT_GE(*percentOf(student.latest.overall()), 88) << shownStudent(student);
  }
  EXPECT_EQ(named(studentsNeedingHelp(strong)), std::vector<std::string>{});
  EXPECT_EQ(named(studentsBehind(strong)), std::vector<std::string>{});
}

TEST_F(LessonOfAClassTest, AGuesserAndAStrugglerAreNamedForWhatTheyDid) {
  for (int student = 0; student < 6; ++student) add(steady("STEADY" + std::to_string(student), 12, student));
  // GUS cycles through the wrong spellings of item 3 (CAKE, spelled S) nine times before the right one.
  add(lessonOf("GUS", "OPA", 12, [](int slot) {
    ItemAnswers answers = script::rightAnswers(slot);
    if (slot == 3) {
      answers.spelling.clear();
      for (int round = 0; round < 9; ++round) answers.spelling.insert(answers.spelling.end(), {1, 3, 4});
      answers.spelling.push_back(2);
    }
    return answers;
  }));
  // STU tries every wrong spelling of items 4 to 6 once before the right one: new answers every time.
  add(lessonOf("STU", "OPA", 12, [](int slot) {
    ItemAnswers answers = script::rightAnswers(slot);
    if (slot >= 4 && slot <= 6) {
      const int code = answers.spelling.front();
      answers.spelling.clear();
      for (int choice = 1; choice <= 4; ++choice) {
        if (choice != code) answers.spelling.push_back(choice);
      }
      answers.spelling.push_back(code);
    }
    return answers;
  }));
  const ClassReport mixed = report();
  EXPECT_EQ(named(studentsNeedingHelp(mixed)),
            (std::vector<std::string>{"GUS; guessing: 27 wrong tries at item 3 CAKE, a wrong spelling answer given "
                                      "again 24 times",
                                      "STU; struggling: 3 wrong tries or more at each of items 4 to 6 (9 in all)"}));
  // GUS's score: the lesson counts each of those tries, so the mark says more.
  const Student* gus = nullptr;
  for (const Student& student : mixed.students) {
    if (student.latest.loginName == "GUS") gus = &student;
  }
  ASSERT_NE(gus, nullptr);
  EXPECT_EQ(*percentOf(gus->latest.overall()), 97);
  const std::vector<MissedQuestion> missed = missedQuestions(*gus, mixed.bank);
  ASSERT_EQ(missed.size(), 1u);
  EXPECT_EQ(compactAnswers(missed[0].answered), "27 wrong tries: ES x9, IES x9, OTHER x9");
  // The items' table says that one student gave those answers again and again.
  for (const ItemRow& row : mixed.items) {
    if (row.slot == 3) {
      EXPECT_EQ(talliesText(row.wrongSpellings), "ES x11 (3 students), IES x9 (1 student), OTHER x9 (1 student)");
    }
  }
}

TEST_F(LessonOfAClassTest, AStudentFarBehindTheLessonIsOnTheirOwnList) {
  for (int student = 0; student < 6; ++student)
    add(steady("STEADY" + std::to_string(student), 12 + student % 2, student));
  add(steady("SLOW", 4, 0));
  // The same few items on another day, alone: no lesson to be behind in.
  add(steady("ALONE", 4, 0), kMonday + std::chrono::days(1));
  const ClassReport behind = report();
  ASSERT_EQ(studentsBehind(behind).size(), 1u);
  const Student& slow = *studentsBehind(behind).front();
  EXPECT_EQ(slow.latest.loginName, "SLOW");
  EXPECT_EQ(slow.behind, (Behind{4, 12, 7}));
  EXPECT_EQ(behindText(slow, {}), "4 items reached; the lesson's median 12 (7 students of OPA on 2026-03-09)");
  EXPECT_TRUE(slow.helpReasons.empty()) << "being behind is not needing help";
}

TEST_F(LessonOfAClassTest, TomorrowsLessonNamesTheClassesAndWordsMissedMostAndWhoToTakeAside) {
  using namespace std::chrono;
  // Every item 1 to 12 right at once, but for the sound of CAKE (S), missed by four of five; RITA also
  // misses every spelling of an OTHER plural. ANNA's earlier lesson was weak, CEM's strong.
  const std::vector<std::string> logins = {"ANNA", "BO", "CEM", "DIDEM", "RITA"};
  for (const std::string& login : logins) {
    add(lessonOf(login, "OPA", 12, [&login](int slot) {
      if (slot == 3 && login != "BO") return missedOnce(slot, ItemQuestion::Pronunciation);
      if (login == "RITA" && script::lessonItem(slot).spellingCode == 4)
        return missedOnce(slot, ItemQuestion::Spelling);
      return script::rightAnswers(slot);
    }));
  }
  add(lessonOf("ANNA", "OPA", 12, [](int slot) { return missedOnce(slot, ItemQuestion::Sentence); }),
      kMonday - days(7));
  add(lessonOf("CEM", "OPA", 12, script::rightAnswers), kMonday - days(7));
  const ClassReport lesson = report();
  const TomorrowsLesson& tomorrow = lesson.tomorrow;
  ASSERT_FALSE(tomorrow.rules.empty());
  EXPECT_EQ(focusRuleText(tomorrow.rules[0]),
            "sound S: 60% (6 of 10) right at the first try; take aside ANNA, CEM, DIDEM, RITA");
  ASSERT_FALSE(tomorrow.words.empty());
  EXPECT_EQ(focusWordText(tomorrow.words[0]), "3 CAKE (CAKES): missed by 4 of 5; take aside ANNA, CEM, DIDEM, RITA");
  EXPECT_EQ(changesText(tomorrow.improved), "ANNA 67% > 97%");
  EXPECT_EQ(changesText(tomorrow.fellBack), "");
  const std::string text = terminalReport(lesson, 100);
  EXPECT_LT(text.find("Tomorrow's lesson"), text.find("Needs help")) << "tomorrow's lesson comes first";
}

}  // namespace
}  // namespace manyfold
