// The sentence question: what counts as the answer, the log pieces of a try, the right answer's screen with
// the completed sentence, the hint screen, and keys typed before the line is asked for.
#include "drill/sentence_question.h"

#include <gtest/gtest.h>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"

namespace manyfold {
namespace {

using script::Question;
using script::SeenScreen;

// The log line's text after the item's spelling and pronunciation answers, all right at the first try.
std::string sentencePart(const ScriptedLesson& run, int slot) {
  const NounItem item = script::lessonItem(slot);
  // Each earlier question logs its code, " RIGHT" and a closing "//", so the sentence's own pieces
  // begin right after this prefix.
  const std::string before =
      script::logSeed(slot) + numberText(item.spellingCode) + " RIGHT//" + numberText(item.soundCode) + " RIGHT//";
  const std::string& line = run.state().itemLog.line(slot);
  EXPECT_EQ(line.substr(0, before.size()), before) << "slot " << slot;
  // A failed EXPECT does not stop the function, and substr throws when its start lies past the
  // end, so a line shorter than the prefix gives an empty string instead.
  return line.size() < before.size() ? "" : line.substr(before.size());
}

// Up to the item's sentence question, everything before it answered right.
void reachSentence(ScriptedDevice& device, int slot) {
  script::beginLesson(device);
  // For slot 1 the range is 1 to 0, which is empty: the lesson goes straight to the item's own
  // questions.
  script::answerItemsRight(device, 1, slot - 1);
  const NounItem item = script::lessonItem(slot);
  script::chooseOnMarker(device, Question::Spelling, item.spellingCode);
  script::chooseOnMarker(device, Question::Pronunciation, item.soundCode);
}

// The whole run of hyphens gives way to the answer plus one space, whatever the run's length. A
// space already behind the run stays, so "ENOUGH ------ FOR" becomes "ENOUGH JOBS  FOR" with two
// spaces, and a full stop ends up one space away from the word.
TEST(CompleteSentence, PutsTheAnswerAndOneSpaceInPlaceOfTheRun) {
  struct Case {
    const char* where;
    const char* sentence;
    const char* answer;
    const char* completed;
  };
  const Case cases[] = {
      {"at the start", "------ ARE YELLOW OR WHITE.", "POTATOES", "POTATOES  ARE YELLOW OR WHITE."},
      {"in the middle", "THERE ARE NOT ENOUGH ------ FOR US.", "JOBS", "THERE ARE NOT ENOUGH JOBS  FOR US."},
      {"before punctuation", "TURKEY HAS MANY ------.", "BEACHES", "TURKEY HAS MANY BEACHES ."},
      {"a run of five", "THERE ARE ONLY TWO ----- IN THE ZOO.", "BEARS", "THERE ARE ONLY TWO BEARS  IN THE ZOO."},
      {"at the very end", "I LIKE ------", "CATS", "I LIKE CATS "},
      {"a whole sentence of one run", "-----", "TV", "TV "},
      {"only the first run", "A -- B --.", "X", "A X  B --."},
      {"no run at all", "NO BLANK HERE.", "X", "NO BLANK HERE."},
  };
  for (const Case& c : cases) EXPECT_EQ(completeSentence(c.sentence, c.answer), c.completed) << c.where;
}

// The first letter stays, the last comes next and the rest follow in order: BEACHES gives B, S,
// EACHE. Two letters or fewer cannot change, and ZOO looks the same because its last two letters
// are equal.
TEST(HintLetters, MoveTheLastLetterToTheSecondPlace) {
  // clang-format off
  const std::pair<const char*, const char*> cases[] = {
      {"BEACHES", "BSEACHE"}, {"GRASS", "GSRAS"}, {"TV", "TV"}, {"ZOO", "ZOO"}, {"A", "A"},
      {"VEGETABLES", "VSEGETABLE"}, {"", ""},
  };
  // clang-format on
  for (const auto& [answer, hint] : cases) EXPECT_EQ(hintLetters(answer), hint) << answer;
}

// Leading spaces, enclosing quotes and everything from a comma on are gone before the comparison;
// trailing spaces and lower case stay and make the answer wrong. The log holds the text as
// compared, then a space and the verdict, so "JOBS " logs two spaces and an empty line logs "
// WRONG".
TEST(SentenceQuestion, OnlyTheAnswerAsTheLineInputReturnsItIsRight) {
  struct Case {
    const char* typed;
    const char* logged;  // the try's log pieces
  };
  // clang-format off
  const Case cases[] = {
      {"JOBS", "JOBS RIGHT"},
      {"   JOBS", "JOBS RIGHT"},
      {"JOBS,FOR US", "JOBS RIGHT"},
      {"\"JOBS\"", "JOBS RIGHT"},
      {"JOBS ", "JOBS  WRONG"},
      {"jobs", "jobs WRONG"},
      {"JOB", "JOB WRONG"},
      {"", " WRONG"},
  };
  // clang-format on
  for (const Case& c : cases) {
    ScriptedLesson run;
    reachSentence(run.device, 4);
    script::typeSentenceAnswer(run.device, c.typed);
    run.run();
    EXPECT_EQ(sentencePart(run, 4), c.logged) << '"' << c.typed << '"';
  }
}

TEST(SentenceQuestion, AWrongTryIsFollowedDirectlyByTheNextTry) {
  ScriptedLesson run;
  reachSentence(run.device, 4);
  script::typeSentenceAnswer(run.device, "JOB");
  script::continueFromHint(run.device);
  script::typeSentenceAnswer(run.device, "JOBS");
  run.run();
  // No "//" stands between sentence tries, unlike after the earlier answers, so the two pieces run
  // together.
  EXPECT_EQ(sentencePart(run, 4), "JOB WRONGJOBS RIGHT");
  EXPECT_EQ(run.state().turnIndex, 1);
}

TEST(SentenceQuestion, TheTryScreen) {
  ScriptedLesson run;
  SeenScreen asked;
  reachSentence(run.device, 1);
  // Typing an empty string sends no key: the step only captures the screen, and the question stays
  // unanswered.
  run.device.when(script::capture(script::sentencePrompt(), asked)).type("");
  run.run();
  // The score is already 2, one point each for the right spelling and the right pronunciation.
  EXPECT_EQ(asked.textAt(1, 1), "BRENAX.0      SCORE:  2");
  EXPECT_EQ(asked.textAt(3, 1), "         WORD #  1");
  EXPECT_EQ(asked.textAt(5, 1), "              BEACH");
  EXPECT_EQ(asked.textAt(10, 1), "TURKEY HAS MANY ------.");
  // row() compares all 40 columns, trailing blanks included, while textAt() gives the text without
  // them.
  EXPECT_EQ(asked.row(20), "WRITE THE CORRECT FORM OF THIS WORD     ");
  EXPECT_EQ(asked.textAt(21, 1), "  AND COMPLETE THE SENTENCE.");
  EXPECT_EQ(asked.textAt(22, 1), "?");
  for (int row : {2, 4, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 23}) {
    EXPECT_EQ(asked.textAt(row, 1), "") << "row " << row;
  }
}

TEST(SentenceQuestion, ARightAnswerShowsTheCompletedSentenceThenAsksForEnter) {
  ScriptedLesson run;
  SeenScreen closing;
  std::optional<Ticks> answered, asked;
  reachSentence(run.device, 1);
  run.device.when(script::noteTick(script::sentencePrompt(), run.device, answered)).type("BEACHES\r");
  const ScreenCondition closingShown = script::capture(showsAt(20, 1, "PRESS <ENTER> PLEASE."), closing);
  run.device.when(script::noteTick(closingShown, run.device, asked)).type("\r");
  run.run();
  EXPECT_EQ(closing.textAt(1, 1), "BRENAX.0      SCORE:  3");
  // The word keeps its place at column 15, where the try's screen had it; the text before it fills
  // only columns 1 to 8.
  EXPECT_EQ(closing.textAt(5, 1), "BRENAX.0      BEACH");
  EXPECT_EQ(closing.textAt(10, 1), "TURKEY HAS MANY BEACHES .");
  EXPECT_EQ(closing.textAt(11, 1), "");
  EXPECT_EQ(closing.textAt(12, 1), "         BEACHES");
  EXPECT_EQ(closing.textAt(15, 1), "         CORRECT");
  for (int row : {17, 18, 19, 22}) EXPECT_EQ(closing.textAt(row, 1), "") << "row " << row;
  EXPECT_EQ(closing.textAt(20, 1), "PRESS <ENTER> PLEASE.");
  EXPECT_EQ(closing.textAt(21, 1), "?");
  // Both ticks are optional and stay empty if their screen never came, so this must stop the test
  // before they are dereferenced.
  ASSERT_TRUE(answered && asked);
  // The pauses between the prompt and the request for ENTER add up to 36000 ticks.
  EXPECT_EQ(*asked - *answered, 1000 + 10000 + 25000) << "the shortest pause is for flashes only";
  EXPECT_EQ(run.state().roster.entry(1).score, 3);
  EXPECT_EQ(run.textAt(21, 1), "PRESS ANY KEY TO CONTINUE.") << "the closing ENTER leads to the score panel";
}

TEST(SentenceQuestion, ALongCompletedSentenceGoesOnAtRowEleven) {
  struct Case {
    int slot;
    const char* row10;
    const char* row11;
  };
  // Slot 10's completed sentence is exactly 40 characters and just fills row 10. Slot 11's is 42,
  // counting the added space after CHERRIES, so its last two characters, "E.", land on row 11.
  const Case cases[] = {
      {10, "THAT LIGHT IS HANGING FROM THE CEILING .", ""},
      {11, "THERE IS A BOWL OF CHERRIES  ON THE TABL", "E."},
  };
  for (const Case& c : cases) {
    ScriptedLesson run;
    SeenScreen closing;
    reachSentence(run.device, c.slot);
    script::typeSentenceAnswer(run.device, script::lessonItem(c.slot).answer);
    run.device.when(script::capture(showsAt(20, 1, "PRESS <ENTER> PLEASE."), closing)).type("");
    run.run();
    EXPECT_EQ(closing.row(10), c.row10) << "slot " << c.slot;
    EXPECT_EQ(closing.textAt(11, 1), c.row11) << "slot " << c.slot;
  }
}

// Each blanking write of rows 17 to 21 wraps onto columns 1 to 11 of the next row, and no further.
TEST(SentenceQuestion, TheBlankingLeavesRowTwentyTwoFromColumnTwelveOn) {
  ScriptedLesson run;
  SeenScreen closing;
  // The case needs a long answer. Typed after "? ", VEGETABLES takes columns 3 to 12 of row 22;
  // BEACHES would end at column 9 and be blanked completely.
  reachSentence(run.device, 72);
  script::typeSentenceAnswer(run.device, "VEGETABLES");
  run.device.when(script::capture(showsAt(20, 1, "PRESS <ENTER> PLEASE."), closing)).type("");
  run.run();
  // The wrapped blanks cover the question mark and the first nine letters, up to column 11. Only
  // the final S, in column 12, is left.
  EXPECT_EQ(closing.row(22), std::string(11, ' ') + "S" + std::string(28, ' '));
  EXPECT_EQ(closing.textAt(12, 10), "VEGETABLES");
  EXPECT_EQ(closing.textAt(15, 10), "CORRECT");
  for (int row : {17, 18, 19}) EXPECT_EQ(closing.textAt(row, 1), "") << "row " << row;
}

TEST(SentenceQuestion, KeysTypedDuringTheOpeningPauseBeginTheTypedLine) {
  ScriptedLesson run;
  SeenScreen asked;
  reachSentence(run.device, 1);
  // These keys arrive while row 5 still shows CORRECT from column 10, before the prompt is up.
  // They must be kept and not dropped.
  run.device.when(showsAt(5, 10, "CORRECT")).type("BEA");
  // The early keys appear behind the question mark as if typed there, and the blank after BEA
  // shows that nothing else has been entered yet. The rest of the word and ENTER then finish the
  // same line.
  run.device.when(script::capture(showsAt(22, 1, "? BEA "), asked)).type("CHES\r");
  run.run();
  EXPECT_EQ(asked.textAt(10, 1), "TURKEY HAS MANY ------.") << "the line was asked for on the try's screen";
  EXPECT_EQ(sentencePart(run, 1), "BEACHES RIGHT");
}

TEST(SentenceQuestion, AWrongAnswerRingsFlashesFiveTimesAndShowsTheHint) {
  ScriptedLesson run;
  SeenScreen hint;
  std::optional<Ticks> answered, hinted, askedAgain;
  // Recording has to be on before the lesson runs, since the flashes are counted from the frames
  // afterwards.
  run.device.recordFrames();
  reachSentence(run.device, 1);
  run.device.when(script::noteTick(script::sentencePrompt(), run.device, answered)).type("BEACH\r");
  // Any text is accepted here, even with a comma in it, and none of it reaches the log, as the
  // check of the log text below shows.
  run.device.when(script::noteTick(script::capture(shows("PRESS RETURN/ENTER TO CONTINUE"), hint), run.device, hinted))
      .typeKeyByKey("ANYTHING, AT ALL\r");
  // The same prompt condition serves twice: steps are taken in order, so this one meets the prompt
  // that follows the hint.
  run.device.when(script::noteTick(script::sentencePrompt(), run.device, askedAgain)).type("");
  run.run();

  // The bell rings once for the wrong answer, not once per flash.
  EXPECT_EQ(run.device.bellCount(), 1);
  int flashes = 0;
  std::string previous;
  for (const auto& frame : run.device.presentedFrames()) {
    // Frames count rows and columns from 0, so this is row 15, columns 10 to 14, where a right
    // answer would show CORRECT.
    const std::string state = frame[14].substr(9, 5);
    // Several frames in a row may show the same flash, so only a change to WRONG from something
    // else counts.
    if (state == "WRONG" && previous != "WRONG") ++flashes;
    previous = state;
  }
  EXPECT_EQ(flashes, 5);

  EXPECT_EQ(hint.textAt(10, 1), "THE CORRECT ANSWER HAS THESE LETTERS:");
  EXPECT_EQ(hint.textAt(13, 1), "         BSEACHE");
  EXPECT_EQ(hint.textAt(16, 1), "PRESS RETURN/ENTER TO CONTINUE?");
  for (int row : {1, 11, 12, 14, 15, 17}) EXPECT_EQ(hint.textAt(row, 1), "") << "row " << row;
  ASSERT_TRUE(answered && hinted && askedAgain);
  // Five flashes of two equal pauses each make the ten pauses.
  EXPECT_EQ(*hinted - *answered, 10 * kShortestPause) << "five flashes, each 0.165 s on and 0.165 s off";
  EXPECT_EQ(*askedAgain - *hinted, 5000) << "the next try's opening pause";
  EXPECT_EQ(sentencePart(run, 1), "BEACH WRONG");
  // The wrong try takes one point off the 2 earned before it.
  EXPECT_EQ(run.state().roster.entry(1).score, 1);
}

}  // namespace
}  // namespace manyfold
