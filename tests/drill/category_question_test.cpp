// The spelling and the pronunciation question: their screens, the marker's walk and what stops it, the
// rising class word, the flashing "WRONG", and the log pieces and waits of right and wrong answers.
#include "drill/category_question.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"

namespace manyfold {
namespace {

using script::Question;
using script::SeenScreen;

constexpr Ticks kShortIdle = 1'000'000;  // ends a script whose marker walks on
// The marker's dwell at speed 2, which the tests that pass no speed to beginLesson count with.
constexpr Ticks kMedium = 25000;

std::string slotOneLog(const ScriptedLesson& run) { return run.state().itemLog.line(1); }

// Slot 1's log line as far as the expected text goes.
std::string slotOneLogStart(const ScriptedLesson& run, const std::string& expected) {
  // A wrong answer leaves the question open and the script may end in the middle of it, so only
  // the beginning is compared. A log shorter than the expected text comes back whole and fails the
  // comparison.
  return slotOneLog(run).substr(0, expected.size());
}

TEST(ChoiceSelector, WalksRightAndStartsAgainAtTheLeftEndAfterTheFourthChoice) {
  // A selector is an offset and a choice, with offset = 10 * choice - 9, so choice 3 has offset
  // 21. The marker is drawn one column to the right of the offset, at 22.
  const std::pair<ChoiceSelector, ChoiceSelector> steps[] = {
      {{1, 1}, {11, 2}}, {{11, 2}, {21, 3}}, {{21, 3}, {31, 4}}, {{31, 4}, {1, 1}}};
  for (const auto& [from, to] : steps) EXPECT_EQ(from.next(), to) << "from choice " << from.choice;
  for (const auto& [selector, column] :
       std::vector<std::pair<ChoiceSelector, int>>{{{1, 1}, 2}, {{11, 2}, 12}, {{21, 3}, 22}, {{31, 4}, 32}}) {
    EXPECT_EQ(selector.markerColumn(), column) << "choice " << selector.choice;
  }
}

TEST(RiseCategoryWord, TheWordsColumnsByChoiceAndRow) {
  const std::vector<int> columnsByChoice[] = {
      {3, 4, 5, 6, 7, 8}, {13, 14, 14, 14, 14, 14}, {23, 22, 21, 20, 20, 20}, {33, 32, 31, 30, 29, 28}};
  for (int choice = 1; choice <= 4; ++choice) {
    std::vector<int> columns;
    // The climb starts from the choice's own offset, and six columns stand for rows 18 up to 13.
    // For choice 2 the offset goes from 11 to 12 and stays there, giving column 13 and then 14
    // five times; for choice 3 it falls from 21 to 18 and stays, giving 23, 22, 21 and then 20.
    for (int offset = 10 * choice - 9; columns.size() < 6; offset = riseOffsetAfter(offset)) {
      columns.push_back(2 + offset);
    }
    EXPECT_EQ(columns, columnsByChoice[choice - 1]) << "choice " << choice;
  }
}

TEST(RiseCategoryWord, ItsEightBlanksEraseOtherUpToTheLastColumnAndNoFurther) {
  ScriptedLesson run;
  run.lesson.state.dwellCount = 20000;
  // The rows are filled with '#' so that each erased cell shows as a blank. Rows 12 and 19 lie
  // just outside the climb and must keep all forty.
  for (int row = 12; row <= 19; ++row) {
    run.screen.locate(row, 1);
    run.screen.printText(std::string(40, '#'), Newline::No);
  }
  riseCategoryWord(run.lesson, "OTHER", 31);
  const std::pair<int, int> erasedFrom[] = {{18, 33}, {17, 32}, {16, 31}, {15, 30}, {14, 29}, {13, 28}};
  for (const auto& [row, column] : erasedFrom) {
    // The eight blanks begin at the word's column, and the rest of the 40 columns keep their '#'.
    // On row 18 that is 32 + 8 + 0, so the blanks end exactly in column 40; on row 13 it is 27 + 8
    // + 5.
    EXPECT_EQ(run.row(row), std::string(column - 1, '#') + std::string(8, ' ') + std::string(41 - column - 8, '#'))
        << "row " << row;
  }
  EXPECT_EQ(run.row(19), std::string(40, '#')) << "the erase on row 18 does not wrap";
  EXPECT_EQ(run.row(12), std::string(40, '#'));
  // Each of the six rows costs one dwell, 120000 ticks in all.
  EXPECT_EQ(run.device.now(), 6 * 20000);
}

// The two questions' screens differ only in their texts and in where the box stands.
TEST(CategoryQuestions, TheQuestionScreens) {
  struct Case {
    const char* question;
    std::function<void(ScriptedDevice&)> answerBefore;
    const char* header;
    const char* firstInstruction;
    const char* secondInstruction;
    const char* word;
    const char* legend;
    int boxLeft;  // the box is 130 by 20 pixels, from 35 to 15 pixels above the centre
  };
  // The pronunciation question is reached only through a right spelling answer, which is why its
  // header already shows a score of 1.
  const Case cases[] = {
      {"spelling", [](ScriptedDevice&) {}, "BRENAX.0      SCORE:  0", "PRESS ANY KEY TO CHOOSE THE RIGHT PLURAL",
       "          SPELLING/WRITING", "              BEACH", script::kSpellingLegend, 100},
      {"pronunciation", [](ScriptedDevice& device) { script::chooseOnMarker(device, Question::Spelling, 1); },
       "BRENAX.0      SCORE:  1", "PRESS ANY KEY TO CHOOSE THE CORRECT     ", "        PRONUNCIATION",
       "              BEACHES", script::kSoundLegend, 90},
  };
  for (const Case& c : cases) {
    ScriptedLesson run;
    run.device.setIdleLimit(kShortIdle);
    script::beginLesson(run.device);
    c.answerBefore(run.device);
    // No key is scripted for the question under test, so the marker walks on until the idle limit
    // ends the run, with the question's screen still standing.
    run.run();
    EXPECT_EQ(run.textAt(1, 1), c.header) << c.question;
    EXPECT_EQ(run.textAt(3, 1), "         WORD #  1") << c.question;
    // The whole row is compared here, blanks included: the pronunciation line is padded to 40
    // columns, and textAt would leave its trailing blanks out.
    EXPECT_EQ(run.row(5), c.firstInstruction) << c.question;
    EXPECT_EQ(run.textAt(6, 1), c.secondInstruction) << c.question;
    EXPECT_EQ(run.textAt(10, 1), c.word) << c.question;
    EXPECT_EQ(run.textAt(20, 1), c.legend) << c.question;
    const VirtualScreen& screen = run.screen.screen();
    // Both edges belong to the box: for the spelling question the cyan runs from x = 100 to x =
    // 230, and 99 and 231 must be black.
    const int right = c.boxLeft + 130;
    for (const PixelPoint corner :
         {PixelPoint{c.boxLeft, 65}, PixelPoint{right, 65}, PixelPoint{c.boxLeft, 85}, PixelPoint{right, 85}}) {
      EXPECT_EQ(screen.pixel(corner.x, corner.y), Colour::Cyan) << c.question << " " << corner.x << "," << corner.y;
    }
    EXPECT_EQ(screen.pixel(c.boxLeft - 1, 65), Colour::Black) << c.question;
    EXPECT_EQ(screen.pixel(right + 1, 65), Colour::Black) << c.question;
    EXPECT_EQ(screen.pen(), (PixelPoint{right, 65})) << c.question << ": the box is drawn from its upper right";
  }
}

// The marker's column whenever it moves, with the tick it moved at.
struct MarkerVisit {
  Ticks tick;
  int column;
  friend bool operator==(const MarkerVisit&, const MarkerVisit&) = default;
};

// A condition with a side effect: each time it is tried on a screen it also notes where the marker
// stands, and it holds once `until` visits are noted. It keeps references to the device and the
// list, so both must outlive the script.
ScreenCondition watchSpellingMarker(ScriptedDevice& device, std::vector<MarkerVisit>& visits, std::size_t until) {
  return [&device, &visits, until](const VirtualScreen& screen) {
    if (!showsAt(20, 1, script::kSpellingLegend)(screen)) return false;
    const auto found = screen.rowText(19).find("XXXXX");
    // A screen without the marker is no visit; it is passed over so that the list holds only
    // places where the marker stood.
    if (found == std::string::npos) return false;
    const int column = static_cast<int>(found) + 1;
    // The condition may be tried many times during one dwell, so a visit is added only when the
    // column changes, and its tick is that of the arrival.
    if (visits.empty() || visits.back().column != column) visits.push_back({device.now(), column});
    return visits.size() >= until;
  };
}

TEST(ChoiceSelector, WithoutAKeyTheMarkerVisitsEveryChoiceForDwellCountTicksAndStartsAgain) {
  const std::pair<const char*, Ticks> speeds[] = {{"1", 45000}, {"2", 25000}, {"3", 20000}};
  for (const auto& [speed, dwell] : speeds) {
    ScriptedLesson run;
    run.device.setIdleLimit(kShortIdle);
    std::vector<MarkerVisit> visits;
    script::beginLesson(run.device, speed);
    // The fifth visit is the first choice again, after one full round, so the key stops the marker
    // there and the log shows " 1 RIGHT//".
    run.device.when(watchSpellingMarker(run.device, visits, 5)).type("k");
    run.run();
    ASSERT_EQ(visits.size(), 5u) << "speed " << speed;
    const Ticks start = visits.front().tick;
    const std::vector<MarkerVisit> expected = {
        {start, 2}, {start + dwell, 12}, {start + 2 * dwell, 22}, {start + 3 * dwell, 32}, {start + 4 * dwell, 2}};
    EXPECT_EQ(visits, expected) << "speed " << speed;
    EXPECT_EQ(slotOneLog(run), script::logSeed(1) + " 1 RIGHT//") << "speed " << speed;
  }
}

TEST(ChoiceSelector, AKeyInADwellTickStopsTheMarkerWhereItStands) {
  struct Case {
    Ticks delay;  // from the marker's arrival on choice 3
    const char* logged;
  };
  // The marker stays on choice 3 for ticks 0 to 24999 after its arrival. A key at 24999 still
  // answers 3, and at 25000 the marker already stands on 4.
  const Case cases[] = {{0, " 3 "}, {1, " 3 "}, {kMedium - 1, " 3 "}, {kMedium, " 4 "}, {kMedium + 1, " 4 "}};
  for (const Case& c : cases) {
    ScriptedLesson run;
    run.device.setIdleLimit(kShortIdle);
    script::beginLesson(run.device);
    run.device.when(script::markerOn(Question::Spelling, 3)).after(c.delay).type("k");
    run.run();
    const std::string expected = script::logSeed(1) + c.logged;
    EXPECT_EQ(slotOneLogStart(run, expected), expected) << "delay " << c.delay;
    EXPECT_EQ(run.device.bellCount(), 1) << "delay " << c.delay << ": BEACH is not 3 or 4";
  }
}

TEST(ChoiceSelector, EveryKeyAnswersAndIsDropped) {
  const std::pair<const char*, Key> keys[] = {
      {"a letter", characterKey('k')}, {"lower-case c", characterKey('c')}, {"space", characterKey(' ')},
      {"ENTER", characterKey(kEnter)}, {"Esc", characterKey(kEscape)},      {"Backspace", characterKey(kBackspace)},
      {"F1", extendedKey(scan::kF1)},  {"Down", extendedKey(scan::kDown)},
  };
  for (const auto& [name, key] : keys) {
    ScriptedLesson run;
    run.device.setIdleLimit(kShortIdle);
    script::beginLesson(run.device);
    // A key left waiting by the spelling answer would stop the pronunciation marker on choice 1
    // and log " 1 WRONG//". The clean " 3 RIGHT//" therefore shows that each key is used up by its
    // answer.
    run.device.when(script::markerOn(Question::Spelling, 1)).press(key);
    script::chooseOnMarker(run.device, Question::Pronunciation, 3);
    run.run();
    EXPECT_EQ(slotOneLog(run), script::logSeed(1) + " 1 RIGHT// 3 RIGHT//") << name;
  }
}

// The pronunciation marker finds a waiting key at its first poll; the spelling question drops waiting keys.
TEST(ChoiceSelector, AWaitingKeyStopsThePronunciationMarkerOnChoiceOne) {
  struct Case {
    const char* name;
    std::function<void(ScriptedDevice&)> steps;
  };
  const Case cases[] = {
      {"a second key typed with the spelling answer",
       [](ScriptedDevice& device) { device.when(script::markerOn(Question::Spelling, 1)).type("kk"); }},
      {"a key typed while the spelling answer's word climbs",
       [](ScriptedDevice& device) {
         script::chooseOnMarker(device, Question::Spelling, 1);
         // "ES" at row 16, column 5 is the third of the six places in the climb from choice 1, so
         // the key arrives before the pronunciation marker is drawn and waits for it.
         device.when(showsAt(16, 5, "ES")).type("k");
       }},
  };
  for (const Case& c : cases) {
    ScriptedLesson run;
    run.device.setIdleLimit(kShortIdle);
    script::beginLesson(run.device);
    c.steps(run.device);
    run.run();
    const std::string expected = script::logSeed(1) + " 1 RIGHT// 1 WRONG//";
    EXPECT_EQ(slotOneLogStart(run, expected), expected) << c.name;
  }
}

TEST(ChoiceSelector, AKeyTypedDuringThePronunciationFlashesStopsItsNextTryOnChoiceOne) {
  ScriptedLesson run;
  run.device.setIdleLimit(kShortIdle);
  script::beginLesson(run.device);
  script::chooseOnMarker(run.device, Question::Spelling, 1);
  script::chooseOnMarker(run.device, Question::Pronunciation, 2);
  // The key comes while the wrong answer flashes. It is kept through the flashes, so the next try
  // ends at once on choice 1, which is wrong too.
  run.device.when(showsAt(15, 10, "WRONG")).type("k");
  run.run();
  const std::string expected = script::logSeed(1) + " 1 RIGHT// 2 WRONG// 1 WRONG//";
  EXPECT_EQ(slotOneLogStart(run, expected), expected);
}

// A key held on the spelling marker answers it once; its repeats, during the climb and on into the
// pronunciation marker's walk, answer nothing. Repeats come about every 33 ms (825 ticks).
TEST(ChoiceSelector, AKeyHeldDownAnswersOneQuestion) {
  // 14 repeats last 11550 ticks and end within the climb of 6 * 25000 = 150000 ticks. 300 repeats
  // last 247500 ticks and run on into the pronunciation marker's walk, so the two holds cover both
  // stretches.
  const std::pair<const char*, int> holds[] = {{"half a second", 14}, {"ten seconds", 300}};
  for (const auto& [name, repeats] : holds) {
    ScriptedLesson run;
    run.device.setIdleLimit(kShortIdle);
    script::beginLesson(run.device);
    run.device.when(script::markerOn(Question::Spelling, 1)).hold(characterKey('k'), repeats, 825);
    script::chooseOnMarker(run.device, Question::Pronunciation, 3);
    run.run();
    EXPECT_EQ(slotOneLog(run), script::logSeed(1) + " 1 RIGHT// 3 RIGHT//") << name;
    EXPECT_EQ(run.state().roster.entry(1).score, 2) << name;
  }
}

TEST(ChoiceSelector, KeysTypedWhileTheSpellingScreenIsDrawnAreDropped) {
  ScriptedLesson run;
  run.device.setIdleLimit(kShortIdle);
  script::beginLesson(run.device);
  // The word is shown and the legend not yet: the spelling question's pause before its legend.
  run.device.when(script::allOf(showsAt(10, 15, "BEACH"), showsAt(20, 1, std::string(40, ' ')))).type("kk");
  // Choice 2 is picked on purpose: had either early key been kept, the marker would have stopped
  // on choice 1 and the log would begin with " 1 RIGHT//".
  script::chooseOnMarker(run.device, Question::Spelling, 2);
  run.run();
  const std::string expected = script::logSeed(1) + " 2 WRONG//";
  EXPECT_EQ(slotOneLogStart(run, expected), expected);
}

TEST(CategoryQuestions, AWrongAndThenARightAnswerAreLoggedInTheOrderGiven) {
  ScriptedLesson run;
  run.device.setIdleLimit(kShortIdle);
  script::beginLesson(run.device);
  script::chooseOnMarker(run.device, Question::Spelling, 4);
  script::chooseOnMarker(run.device, Question::Spelling, 1);
  script::chooseOnMarker(run.device, Question::Pronunciation, 1);
  script::chooseOnMarker(run.device, Question::Pronunciation, 2);
  script::chooseOnMarker(run.device, Question::Pronunciation, 3);
  run.run();
  EXPECT_EQ(slotOneLog(run), script::logSeed(1) + " 4 WRONG// 1 RIGHT// 1 WRONG// 2 WRONG// 3 RIGHT//");
  EXPECT_EQ(run.device.bellCount(), 3);
  // The score is set back to 0 after the wrong spelling but not after the wrong pronunciations: 1,
  // 0, -1 and then 0. Setting it back there as well would end on 1, and not setting it back at all
  // would end on -1.
  EXPECT_EQ(run.state().roster.entry(1).score, 0) << "0, -1, set back to 0, +1, -1, -1, +1";
}

// The waits of each path, from the key that stops the marker to the next marker: the flashes (six states of
// 500 ticks, each at least the shortest pause), the spelling question's 1000 after a wrong answer and 1000
// before its legend, which the shortest pause leaves as they are, or the climb (six dwells, as long as the
// marker's).
TEST(CategoryQuestions, TheWaitsOfRightAndWrongAnswers) {
  struct Case {
    const char* name;
    Question question;
    int choice;
    Question next;
    Ticks ticks;
  };
  const Case cases[] = {
      {"wrong spelling", Question::Spelling, 2, Question::Spelling, 6 * kShortestPause + 2 * Ticks{1000}},
      {"right spelling", Question::Spelling, 1, Question::Pronunciation, 6 * kMedium},
      {"wrong pronunciation", Question::Pronunciation, 1, Question::Pronunciation, 6 * kShortestPause},
  };
  for (const Case& c : cases) {
    ScriptedLesson run;
    run.device.setIdleLimit(kShortIdle);
    // Filled by noteTick when the matching marker is first seen; they stay empty if the script
    // never gets that far, which the ASSERT below catches before they are read.
    std::optional<Ticks> stopped, nextMarker;
    script::beginLesson(run.device);
    if (c.question == Question::Pronunciation) script::chooseOnMarker(run.device, Question::Spelling, 1);
    run.device.when(script::noteTick(script::markerOn(c.question, c.choice), run.device, stopped)).type("k");
    // Choice 4 is awaited because the marker gets there only by walking, after three dwells. Those
    // are added to the expected wait: for a right spelling, 150000 + 75000 = 225000 ticks.
    run.device.when(script::noteTick(script::markerOn(c.next, 4), run.device, nextMarker)).type("k");
    run.run();
    ASSERT_TRUE(stopped && nextMarker) << c.name;
    EXPECT_EQ(*nextMarker - *stopped, c.ticks + 3 * kMedium) << c.name << " (the next marker reaches choice 4)";
  }
}

// Each state of a flash is handed to the front end, so a real screen shows it blink.
TEST(FlashWrong, EveryStateOfTheFlashesIsPresented) {
  ScriptedLesson run;
  run.device.setIdleLimit(kShortIdle);
  run.device.recordFrames();
  script::beginLesson(run.device);
  script::chooseOnMarker(run.device, Question::Spelling, 2);
  script::chooseOnMarker(run.device, Question::Spelling, 1);
  run.run();
  std::vector<std::string> states;
  for (const auto& frame : run.device.presentedFrames()) {
    // Frames count rows from 0, so frame[19] is row 20. Frames without the spelling legend belong
    // to other screens, or to this one before it is complete, and would add states that are no
    // part of the flash.
    if (frame[19].rfind(script::kSpellingLegend, 0) != 0) continue;
    const std::string state = frame[14].substr(9, 5);
    // The same state may be presented in several frames; only changes are kept, so the list does
    // not depend on how often the screen is presented.
    if (states.empty() || states.back() != state) states.push_back(state);
    if (state == "WRONG") {
      // Index 11 is column 12, where the marker of choice 2 stands.
      EXPECT_EQ(frame[18].substr(11, 5), "XXXXX") << "the stopped marker stays";
    }
  }
  const std::vector<std::string> expected = {"     ", "WRONG", "     ", "WRONG", "     ", "WRONG", "     "};
  EXPECT_EQ(states, expected);
  EXPECT_EQ(run.device.bellCount(), 1);
}

// Each "WRONG" and each gap after it stays on the screen for the shortest pause, 0.165 s, or longer.
TEST(FlashWrong, EachFlashIsOnAndOffLongEnoughToBeSeen) {
  ScriptedLesson run;
  run.device.setIdleLimit(kShortIdle);
  std::vector<std::pair<Ticks, bool>> changes;  // when "WRONG" came or went
  // The callback keeps references to the run and the list, and notes the tick only when "WRONG"
  // appears or goes.
  run.device.onPresent([&](const VirtualScreen& screen) {
    const bool shown = screen.rowText(15).substr(9, 5) == "WRONG";
    if (changes.empty() || changes.back().second != shown) changes.emplace_back(run.device.now(), shown);
  });
  script::beginLesson(run.device);
  script::chooseOnMarker(run.device, Question::Spelling, 2);
  script::chooseOnMarker(run.device, Question::Spelling, 1);
  run.run();
  // The first entry is the state of the first presented screen, and three flashes add six changes,
  // which makes seven.
  ASSERT_EQ(changes.size(), 7u) << "off, then three times on and off";
  // Entry 0 is skipped because it measures the time before the first flash, and the last entry has
  // no later change to measure against. Changes 1 to 5 remain: on, off, on, off, on, with (change
  // + 1) / 2 giving flashes 1, 1, 2, 2, 3.
  for (std::size_t change = 1; change + 1 < changes.size(); ++change) {
    EXPECT_GE(changes[change + 1].first - changes[change].first, kShortestPause)
        << (changes[change].second ? "on" : "off") << " in flash " << (change + 1) / 2;
  }
}

// Where the class word stands on rows 13 to 18 of each presented frame of a question, in order.
std::vector<std::pair<int, int>> risingWordPlaces(const ScriptedDevice& device, const char* legend,
                                                  const std::string& word) {
  std::vector<std::pair<int, int>> places;
  for (const auto& frame : device.presentedFrames()) {
    // The legend tells the two questions apart, so the same word on another question's screen is
    // not counted.
    if (frame[19].rfind(legend, 0) != 0) continue;
    for (int row = 13; row <= 18; ++row) {
      const auto found = frame[row - 1].find(word);
      if (found == std::string::npos) continue;
      const std::pair<int, int> place{row, static_cast<int>(found) + 1};
      // A word standing still over several frames counts once. A step straight up, such as from
      // (15, 20) to (14, 20), is still a new place because its row differs.
      if (places.empty() || places.back() != place) places.push_back(place);
    }
  }
  return places;
}

TEST(RiseCategoryWord, TheRightClassWordClimbsFromAboveTheStoppedMarker) {
  ScriptedLesson run;
  run.device.setIdleLimit(kShortIdle);
  run.device.recordFrames();
  script::beginLesson(run.device);
  // Item 1 is answered right throughout, giving "ES" from choice 1 and "EZ" from choice 3; only
  // item 2 can show "OTHER" climbing from choice 4.
  script::answerItemRight(run.device, 1);
  script::chooseOnMarker(run.device, Question::Spelling, 4);  // GRASS: "OTHER"
  run.run();
  using Places = std::vector<std::pair<int, int>>;
  EXPECT_EQ(risingWordPlaces(run.device, script::kSpellingLegend, "ES"),
            (Places{{18, 3}, {17, 4}, {16, 5}, {15, 6}, {14, 7}, {13, 8}}));
  EXPECT_EQ(risingWordPlaces(run.device, script::kSoundLegend, "EZ"),
            (Places{{18, 23}, {17, 22}, {16, 21}, {15, 20}, {14, 20}, {13, 20}}));
  EXPECT_EQ(risingWordPlaces(run.device, script::kSpellingLegend, "OTHER"),
            (Places{{18, 33}, {17, 32}, {16, 31}, {15, 30}, {14, 29}, {13, 28}}));
  EXPECT_EQ(run.state().itemLog.line(2), script::logSeed(2) + " 4 RIGHT//");
}

TEST(CategoryQuestions, APronunciationAnswerEndsOnAScreenShowingOnlyCorrect) {
  ScriptedLesson run;
  SeenScreen correct;
  std::optional<Ticks> shown, sentence;
  script::beginLesson(run.device);
  script::chooseOnMarker(run.device, Question::Spelling, 1);
  script::chooseOnMarker(run.device, Question::Pronunciation, 3);
  // type("") sends no key. The step is there so that its condition is awaited: capture keeps the
  // screen and noteTick the tick at the moment "CORRECT" appears.
  run.device.when(script::noteTick(script::capture(showsAt(5, 10, "CORRECT"), correct), run.device, shown)).type("");
  run.device.when(script::noteTick(script::sentencePrompt(), run.device, sentence)).type("");
  run.run();
  for (int row = 1; row <= kTextRows; ++row) {
    // Every row but the fifth must be empty, so anything left over from the question's screen
    // fails here.
    EXPECT_EQ(correct.textAt(row, 1), row == 5 ? "         CORRECT" : "") << "row " << row;
  }
  ASSERT_TRUE(shown && sentence);
  EXPECT_EQ(*sentence - *shown, 5000) << "the sentence question's opening pause";
}

}  // namespace
}  // namespace manyfold
