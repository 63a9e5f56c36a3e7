// Score files made by whole lessons on the scripted front end, read back: the records must be what the
// lessons did, and the lines they stand for must be the lines the writer wrote. Then files that are not
// score files, each with its reason, and cut or changed bytes, which never crash the reading.
#include "scorefile/read_score_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_plan.h"

namespace manyfold {
namespace {

using namespace std::chrono;
using script::ItemAnswers;
using script::LessonPlan;

ItemBank lessonBank() {
  ItemBank bank;
  loadItemBank(bank);
  return bank;
}

std::vector<ItemAnswers> rightItems(int firstSlot, int lastSlot) {
  std::vector<ItemAnswers> items;
  for (int slot = firstSlot; slot <= lastSlot; ++slot) items.push_back(script::rightAnswers(slot));
  return items;
}

LessonPlan planOf(std::vector<ItemAnswers> items, std::string login = script::kDefaultName,
                  std::string section = "OPA") {
  LessonPlan plan;
  plan.items = std::move(items);
  plan.loginName = std::move(login);
  plan.classSection = std::move(section);
  return plan;
}

// Lines typed wrong, one for each item in turn: spaces, digits, punctuation, the verdicts' own words, lower
// case, a tab, a line opened with a quote (which keeps its blanks and commas) and one cut at its comma.
const std::vector<std::string> kTypedWrong = {
    "BEACH",  "",        "2 CAKES!",     "JOBS ", "WRONG",   "RIGHT", "ALL RIGHT", "LET'S SEE?", "a b\tc",
    "WRONGS", "RIGHT//", "\" 1 RIGHT//", "-3",    "ORANGE.", "(ZOO)", "WOMANS",    "\"X, Y\"",   "AB, CD"};

std::vector<ItemAnswers> wrongThenRightItems(int lastSlot) {
  std::vector<ItemAnswers> items;
  for (int slot = 1; slot <= lastSlot; ++slot) {
    items.push_back(script::wrongThenRight(slot, kTypedWrong[static_cast<std::size_t>(slot - 1) % kTypedWrong.size()]));
  }
  return items;
}

// Items 1 to `wholeItems` right at the first try, then one more item, stopped after the answers given.
LessonPlan stoppedPlan(int wholeItems, ItemAnswers last, bool unjudged = false) {
  LessonPlan plan = planOf(rightItems(1, wholeItems));
  plan.items.push_back(std::move(last));
  plan.lastChoiceUnjudged = unjudged;
  return plan;
}

const LocalTime kSaveTime{local_days{2026y / March / 9} + 13h + 5min + 7s};

struct Lessons {
  std::string name;
  std::vector<LessonPlan> plans;  // one after the other, "3. RUN THIS PROGRAM AGAIN" between them
  std::vector<long long> scores;  // each lesson's score at its stop
};

// The cut-off login name and the file the lesson saves.
std::string rosterName(const LessonPlan& plan) { return plan.loginName.substr(0, 8); }
std::string fileNameOf(const LessonPlan& plan) {
  return plan.classSection.substr(plan.classSection.size() - 1) + rosterName(plan).substr(0, 6) + ".KVX";
}

void expectRecordsOfTheLesson(const Lessons& lessons, const MemoryFolder& folder, const ItemBank& bank) {
  for (std::size_t index = 0; index < lessons.plans.size(); ++index) {
    const LessonPlan& plan = lessons.plans[index];
    const std::string fileName = fileNameOf(plan);
    SCOPED_TRACE(lessons.name + ", file " + fileName);
    ASSERT_TRUE(folder.files.contains(fileName));
    const std::string& bytes = folder.files.at(fileName);
    const ReadResult<ScoreFileRecords> read = parseScoreFile(bytes, bank);
    ASSERT_TRUE(read.value) << read.problem;
    const ScoreFileHeader& header = read.value->header;
    const std::size_t saves = 1 + static_cast<std::size_t>(plan.extraSaves);
    const std::string login = rosterName(plan);
    EXPECT_EQ(header.fileName, fileName);
    EXPECT_EQ(header.date, "03-09-2026");
    EXPECT_EQ(header.time, "13:05:07");
    EXPECT_EQ(header.loginName, login);
    EXPECT_EQ(header.classSection, plan.classSection);
    EXPECT_EQ(header.scores, std::vector<long long>(saves, lessons.scores[index]));
    EXPECT_EQ(read.value->items, script::expectedRecords(plan));

    // What the records stand for is what the writer wrote, line for line and byte for byte.
    std::string names;
    std::string scores(40, ' ');
    std::string logLines;
    for (std::size_t save = 0; save < saves; ++save) {
      names += login + plan.classSection;
      scores += "OVERALL SCORES FOR " + login + ": " + numberText(lessons.scores[index]);
    }
    EXPECT_EQ(header.namesSummary, names);
    EXPECT_EQ(header.scoresSummary, scores);
    for (std::size_t slot = 1; slot <= kBankSlots; ++slot) {
      logLines += (slot <= read.value->items.size() ? script::logLineOf(read.value->items[slot - 1]) : "") + "\r\n";
    }
    EXPECT_EQ(bytes.substr(bytes.find("\r\n") + 2), logLines);
  }
}

TEST(ReadScoreFileTest, LessonsReadBackAsTheyWentAndStandForTheLinesTheWriterWrote) {
  // The spelling screen sets a negative score back to 0, the pronunciation's does not: -5 at the stop.
  ItemAnswers negative{{1}, {1, 2, 4, 1, 2, 3}, {"BEACH", "BEACHS"}};
  LessonPlan repeatedSaves = planOf(rightItems(1, 3));
  repeatedSaves.extraSaves = 2;
  LessonPlan thenAgain = planOf(rightItems(1, 2), "KEMAL", "OPD");
  thenAgain.menuEnd = script::MenuEnd::RunAgain;
  const Lessons cases[] = {
      {"every item right at the first try", {planOf(rightItems(1, 80))}, {240}},
      {"a wrong try at every question of every item", {planOf(wrongThenRightItems(80))}, {1}},
      {"stopped at the first item's spelling marker", {planOf({ItemAnswers{}})}, {0}},
      // Item 2, GRASS, is spelled 4 and sounds 4; item 3, CAKE, is spelled 2.
      {"stopped while a wrong spelling flashes", {stoppedPlan(2, {{1}, {}, {}}, true)}, {6}},
      {"stopped after a wrong spelling's verdict", {stoppedPlan(2, {{1, 3}, {}, {}})}, {4}},
      {"stopped at the pronunciation marker", {stoppedPlan(1, {{4}, {}, {}})}, {4}},
      {"stopped while a wrong pronunciation flashes", {stoppedPlan(1, {{4}, {1, 2}, {}}, true)}, {3}},
      {"stopped at the sentence's line", {stoppedPlan(1, {{4}, {4}, {}})}, {5}},
      {"stopped while a wrong sentence flashes", {stoppedPlan(1, {{4}, {4}, {"GRASSES", "GRAS"}})}, {3}},
      {"stopped at the scores after a whole item", {planOf(rightItems(1, 5))}, {15}},
      {"a negative score", {stoppedPlan(0, negative)}, {-5}},
      {"saved three times", {repeatedSaves}, {9}},
      {"a one-letter and a two-letter name", {planOf(rightItems(1, 1), "A", "OPB")}, {3}},
      {"a two-letter name", {planOf(rightItems(1, 2), "AL", "OPF")}, {6}},
      {"a name with spaces and digits cut to 8", {planOf(rightItems(1, 1), "MARY ANN 2", "OPC")}, {3}},
      {"a restart with another student", {thenAgain, planOf(wrongThenRightItems(4), "AL", "OPE")}, {6, 1}},
  };
  const ItemBank bank = lessonBank();
  for (const Lessons& lessons : cases) {
    ScriptedLesson run;
    run.clock.time = kSaveTime;
    for (const LessonPlan& plan : lessons.plans) script::playLesson(run.device, plan);
    run.run();
    EXPECT_TRUE(run.device.scriptDone()) << lessons.name;
    EXPECT_EQ(run.folder.files.size(), lessons.plans.size()) << lessons.name;
    EXPECT_EQ(run.state().roster.entry(1).score, lessons.scores.back()) << lessons.name;
    expectRecordsOfTheLesson(lessons, run.folder, bank);
  }
}

// Stops before the student had signed in: the file holds no one, or what sign-in had stored so far.
TEST(ReadScoreFileTest, StopsBeforeTheSignInWasDone) {
  struct Case {
    std::string name;
    std::function<void(ScriptedDevice&)> steps;
    std::string fileName;
    std::string login;
    std::vector<long long> scores;  // of the stop's save and of "4"
  };
  const Case cases[] = {
      {"at the title",
       [](ScriptedDevice& device) { device.when("CAPS LOCK").type("X").when("PRESS S").teacherKey(); },
       ".KVX",
       "",
       {}},
      {"while the login name is typed",
       [](ScriptedDevice& device) {
         script::startProgram(device);
         device.when(showsAt(12, 1, "FOR EXAMPLE: BRENAX.03 ")).type("BRENAX.03");
         device.teacherKey().type("\r");
       },
       "BRENAX.KVX",
       "BRENAX.03",
       {0, 0}},
  };
  const ItemBank bank = lessonBank();
  for (const Case& c : cases) {
    ScriptedLesson run;
    c.steps(run.device);
    run.device.when("YOUR CHOICE").type("4\r").when("YOUR CHOICE").type("1\r");
    run.run();
    ASSERT_TRUE(run.folder.files.contains(c.fileName)) << c.name;
    const ReadResult<ScoreFileRecords> read = parseScoreFile(run.folder.files.at(c.fileName), bank);
    ASSERT_TRUE(read.value) << c.name << ": " << read.problem;
    EXPECT_EQ(read.value->header.fileName, c.fileName) << c.name;
    EXPECT_EQ(read.value->header.loginName, c.login) << c.name;
    EXPECT_EQ(read.value->header.classSection, "") << c.name;
    EXPECT_EQ(read.value->header.scores, c.scores) << c.name;
    EXPECT_EQ(read.value->header.namesSummary, c.login + c.login) << c.name;
    EXPECT_TRUE(read.value->items.empty()) << c.name;
  }
}

// A short lesson's file, as the writer makes it: two items, the second stopped in its sentence question.
std::string shortLessonFile() {
  ScriptedLesson run;
  run.clock.time = kSaveTime;
  script::playLesson(run.device, stoppedPlan(1, {{1, 4}, {2, 4}, {"GRASSES"}}));
  run.run();
  return run.folder.files.begin()->second;
}

std::string withLfLineEnds(std::string bytes) {
  for (std::size_t at; (at = bytes.find("\r\n")) != std::string::npos;) bytes.erase(at, 1);
  return bytes;
}

TEST(ReadScoreFileTest, LineEndsOfCrLfOrLfAMissingLastLineEndAndAByteOrderMarkReadTheSame) {
  const ItemBank bank = lessonBank();
  const std::string written = shortLessonFile();
  const ReadResult<ScoreFileRecords> expected = parseScoreFile(written, bank);
  ASSERT_TRUE(expected.value) << expected.problem;
  ASSERT_EQ(expected.value->items.size(), 2u);
  const std::string lf = withLfLineEnds(written);
  std::string mixed = written;
  mixed.erase(mixed.find("\r\n", 200), 1);
  for (const std::string& bytes : {lf, written.substr(0, written.size() - 2), lf.substr(0, lf.size() - 1), mixed,
                                   written + "\r\n\r\n", "\xEF\xBB\xBF" + written, "\xEF\xBB\xBF" + lf}) {
    const ReadResult<ScoreFileRecords> read = parseScoreFile(bytes, bank);
    ASSERT_TRUE(read.value) << read.problem;
    EXPECT_EQ(*read.value, *expected.value);
  }
}

TEST(ReadScoreFileTest, BytesThatAreNotAScoreFileGiveTheReason) {
  const std::string good = shortLessonFile();
  const std::size_t headerEnd = good.find("\r\n");
  auto withLine = [&](int number, const std::string& text) {
    std::size_t start = 0;
    for (int line = 1; line < number; ++line) start = good.find("\r\n", start) + 2;
    return std::string(good).replace(start, good.find("\r\n", start) - start, text);
  };
  std::string lessLines = good;
  for (int line = 0; line < 5; ++line) lessLines.resize(lessLines.size() - 2);
  struct Case {
    std::string name;
    std::string bytes;
    std::string problem;
  };
  const Case cases[] = {
      {"empty", "", "the file is empty"},
      {"larger than the limit", good + std::string(kScoreFileByteLimit, ' '), "the file is larger than 1 MB"},
      {"a NUL byte", std::string(good).replace(30, 1, std::string(1, '\0')),
       "not a text file (byte 0x00 at offset 30)"},
      {"a picture", std::string("\x89PNG\r\n\x1a\n") + std::string(40, 'x'), "not a text file (byte 0x1a at offset 6)"},
      {"an escape", std::string(good).replace(headerEnd + 5, 1, "\x1b"),
       "not a text file (byte 0x1b at offset " + std::to_string(headerEnd + 5) + ")"},
      {"cut in the header", good.substr(0, 50), "the file ends inside its header line"},
      {"cut after the header", good.substr(0, headerEnd + 2), "the file ends after line 1 of 101"},
      {"cut in the item lines", lessLines, "the file ends after line 96 of 101"},
      {"a line too many", good + "MORE\r\n", "the file has more than 101 lines"},
      {"another program's text", "Dear parents,\r\nthe class trip is on Monday.\r\n", "the header line is too short"},
      {"an item line of another item", withLine(3, " 3. CAKE I WANT A PIECE OF ------. "),
       "line 3: it does not start with the number of item 2"},
      {"an answer after the end of the bank", withLine(83, " 82. "),
       "line 83: it holds answers, but the lesson has no item 82"},
      {"an answer that is no position", withLine(2, script::logSeed(1) + " 7 RIGHT//"),
       "line 2: the spelling answer is not 1 to 4"},
  };
  const ItemBank bank = lessonBank();
  for (const Case& c : cases) {
    const ReadResult<ScoreFileRecords> read = parseScoreFile(c.bytes, bank);
    EXPECT_FALSE(read.value) << c.name;
    EXPECT_EQ(read.problem, c.problem) << c.name;
  }
}

// Whatever bytes come: every cut of a real file, and every byte of it changed, give records or a reason.
TEST(ReadScoreFileTest, CutOrChangedBytesNeverCrashTheReading) {
  const ItemBank bank = lessonBank();
  const std::string good = shortLessonFile();
  for (std::size_t length = 0; length < good.size(); ++length) {
    const ReadResult<ScoreFileRecords> read = parseScoreFile(good.substr(0, length), bank);
    EXPECT_NE(read.value.has_value(), !read.problem.empty()) << "cut at " << length;
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (char replacement : {' ', '\n', 'W', '-', '\xe9'}) {
      std::string bytes = good;
      bytes[at] = replacement;
      const ReadResult<ScoreFileRecords> read = parseScoreFile(bytes, bank);
      EXPECT_NE(read.value.has_value(), !read.problem.empty()) << "byte " << at;
    }
  }
}

}  // namespace
}  // namespace manyfold
