// The screen read out for a screen reader: readable rows, the marker's word, and what is said frame by frame;
// then a whole item answered by a student who hears only what is said.
#include "frontends/shared/screen_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"
#include "screen/screen_services.h"

namespace manyfold {
namespace {

// The input's leading and trailing blanks go and each inner run shrinks to one, so a forty-column
// row of blanks becomes the empty string, while a lone "?" passes through unchanged.
TEST(ReadableText, MakesRunsOfBlanksOneBlankAndTrimsTheEnds) {
  EXPECT_EQ(readableText("  ES        S          IES       OTHER  "), "ES S IES OTHER");
  EXPECT_EQ(readableText("BRENAX.0      SCORE:  0 "), "BRENAX.0 SCORE: 0");
  EXPECT_EQ(readableText(std::string(40, ' ')), "");
  EXPECT_EQ(readableText("?"), "?");
}

// The word is found by position: the X's of the marker's row and the legend below it are matched
// column by column. With X's at column 12 the spelling legend gives "S" and the sound legend gives
// "Z", so the same row means different words over different legends.
TEST(MarkerWord, IsTheWordUnderTheMarkersXs) {
  struct Case {
    int column;  // where the marker's five X's begin
    const char* legend;
    std::optional<std::string> word;
  };
  // The four stops lie ten columns apart, at 2, 12, 22 and 32.
  const Case cases[] = {
      {2, script::kSpellingLegend, "ES"},
      {12, script::kSpellingLegend, "S"},
      {22, script::kSpellingLegend, "IES"},
      {32, script::kSpellingLegend, "OTHER"},  // OTHER sticks out past it
      {2, script::kSoundLegend, "S"},
      {12, script::kSoundLegend, "Z"},
      {22, script::kSoundLegend, "EZ"},
      {32, script::kSoundLegend, "OTHER"},
      {2, "", std::nullopt},  // a login name of X's with nothing under it is no marker
  };
  for (const Case& c : cases) {
    // Columns count from 1, so column 2 needs one blank before the X's, which then fill columns 2
    // to 6.
    const std::string row = std::string(static_cast<std::size_t>(c.column - 1), ' ') + "XXXXX";
    EXPECT_EQ(markerWord(row, c.legend), c.word) << c.column << " over " << c.legend;
  }
  // Five X's alone do not make a marker: as soon as the row holds other text too, it has to be
  // read as ordinary text.
  EXPECT_EQ(markerWord("XXXXX SCORE: 1", script::kSpellingLegend), std::nullopt) << "a row with other text";
  EXPECT_EQ(markerWord("", script::kSpellingLegend), std::nullopt);
}

// Services draw on the device's screen and the reading follows that same screen. The device is
// declared before the services because members are built in order and the services take a
// reference to it.
class ReadingTest : public ::testing::Test {
 protected:
  ScriptedDevice device;
  ScreenServices services{device};
  ScreenReading reading;
  // Each call counts as one more frame, because the reading remembers what it has said. Asking
  // twice without drawing in between gives an empty second answer, so a test calls this once for
  // every frame it means to check.
  std::string said() { return reading.follow(services.screen()).announcement; }
};

// The reading is followed across frames by the text itself, not by its place: a text that vanishes
// and returns, or turns up on another row, stays silent until the screen is cleared.
TEST_F(ReadingTest, ANewTextIsSaidOnceUntilTheScreenIsCleared) {
  services.printAt(3, 10, "WORD #  1");
  services.printAt(10, 15, "BEACH");
  // Rows come from top to bottom, joined by line breaks, and each is made readable first: the two
  // blanks in "WORD #  1" are said as one.
  EXPECT_EQ(said(), "WORD # 1\nBEACH");
  EXPECT_EQ(said(), "") << "nothing changed";
  // A flash: the text, a blank, the text again.
  services.printAt(15, 10, "WRONG");
  EXPECT_EQ(said(), "WRONG");
  // Five blanks cover exactly the five letters of WRONG, so this frame has lost the text and has
  // nothing new to say.
  services.printAt(15, 10, "     ");
  EXPECT_EQ(said(), "");
  services.printAt(15, 10, "WRONG");
  EXPECT_EQ(said(), "") << "the flash's repeat";
  // A word climbing from row to row.
  services.printAt(18, 4, "IES");
  EXPECT_EQ(said(), "IES");
  // The old place is wiped before the word is drawn one row up and one column to the right, so the
  // frame holds a single IES, as it did before the move.
  services.printAt(18, 4, "        ");
  services.printAt(17, 5, "IES");
  EXPECT_EQ(said(), "");
  // The same texts on a cleared screen are a new screen's.
  services.clearScreen();
  services.printAt(15, 10, "WRONG");
  EXPECT_EQ(said(), "WRONG");
}

// The marker is the exception to saying a text once: its word is repeated whenever it moves, since
// a listener has to know where it stands at the moment of pressing a key.
TEST_F(ReadingTest, TheMarkerIsSaidAtEveryStepAsItsWordAfterTheRestOfTheFrame) {
  services.printAt(20, 1, script::kSpellingLegend);
  services.printAt(19, 2, "XXXXX");
  const ScreenReadout first = reading.follow(services.screen());
  // The marker stands on row 19, above its legend on row 20, yet its word comes last, so that the
  // end of an announcement tells the current choice.
  EXPECT_EQ(first.announcement, "ES S IES OTHER\nES");
  // The rows of a readout count from 0, so screen row 19 is index 18.
  EXPECT_EQ(first.rows[18], "ES") << "the marker's row reads as its word";
  // The legend line has been said and ES was the first marker word, yet ES and S are both expected
  // again as the marker comes round.
  const std::vector<std::string> steps = {"S", "IES", "OTHER", "ES", "S"};
  for (std::size_t step = 0; step < steps.size(); ++step) {
    // The column the marker leaves: steps 0 to 3 give 2, 12, 22 and 32, and step 4 starts again at
    // 2.
    const int from = 2 + 10 * static_cast<int>(step % 4);
    services.printAt(19, from, "     ");
    // Past the last stop the marker goes back to the first: from column 32 it is drawn at 2,
    // otherwise ten columns further on.
    services.printAt(19, from == 32 ? 2 : from + 10, "XXXXX");
    EXPECT_EQ(said(), steps[step]) << "step " << step;
  }
}

TEST_F(ReadingTest, AsALineIsTypedOnlyItsPromptIsSaidAndTheRowsShowWhatIsTyped) {
  services.clearScreen();
  services.printAt(10, 1, "WRITE YOUR CLASS SECTION, PLEASE");
  // The letters are separate entries of the script, so the screen is presented between them and
  // each partly typed line passes through the reading. The script is laid down before the input
  // line asks for its keys.
  device.type("O").type("P").type("C").type("\r");
  std::vector<std::string> saidAtFrames;
  std::string lastRow;
  device.onPresent([&](const VirtualScreen& screen) {
    const ScreenReadout readout = reading.follow(screen);
    saidAtFrames.push_back(readout.announcement);
    // Index 10 is screen row 11, the line below the prompt printed on row 10, where the answer is
    // typed.
    lastRow = readout.rows[10];
  });
  EXPECT_EQ(services.inputLine(""), "OPC");
  services.printAt(15, 1, "THANK YOU");
  services.pause(1);
  // Five frames: the prompt with its question mark, one after each of the three letters, and the
  // one with THANK YOU. Only the first and the last have something to say.
  EXPECT_EQ(saidAtFrames, (std::vector<std::string>{"WRITE YOUR CLASS SECTION, PLEASE\n?", "", "", "", "THANK YOU"}));
  // What is typed is kept out of the announcements but not out of the rows, so the student can
  // still go back and read the line.
  EXPECT_EQ(lastRow, "? OPC");
}

// The hard case for keeping typed text silent: the line is finished before any frame shows it
// whole, so its last letters first appear together with other new text.
TEST_F(ReadingTest, LettersTypedWithEnterBeforeAFrameAreNotSaid) {
  services.clearScreen();
  device.type("BEA").type("CHES\r");  // the last letters come with ENTER, and no frame shows them typed
  std::vector<std::string> saidAtFrames;
  device.onPresent([&](const VirtualScreen& screen) { saidAtFrames.push_back(reading.follow(screen).announcement); });
  services.inputLine("");
  services.printAt(15, 10, "WRONG");
  services.pause(1);
  // The third frame is the first to show CHES, and it shows WRONG as well. Only WRONG may be said,
  // though the typed row has changed too.
  EXPECT_EQ(saidAtFrames, (std::vector<std::string>{"?", "", "WRONG"}));
}

// A student who hears only what is said answers the whole first item: the spelling once wrong, then right,
// the pronunciation and the sentence right. Each step waits for something said, never for the screen.
TEST(ScreenReadingLesson, AStudentWhoHearsOnlyWhatIsSaidAnswersAWholeItem) {
  ScriptedLesson run;
  ScreenReading reading;
  std::vector<std::string> announcements;
  run.device.onPresent([&](const VirtualScreen& screen) {
    const std::string said = reading.follow(screen).announcement;
    // Silent frames are left out, so the last entry is the last thing heard, however many frames
    // have passed since.
    if (!said.empty()) announcements.push_back(said);
  });
  // What was said last, and whether anything said since `from` was `text` (a whole line of it).
  const auto lastSaid = [&] { return announcements.empty() ? std::string() : announcements.back(); };
  // Line breaks are put around both the announcement and the text, so only a whole line matches:
  // "S" is not found inside "ES".
  const auto heardSince = [&](std::size_t from, const std::string& text) {
    for (std::size_t at = from; at < announcements.size(); ++at) {
      if (("\n" + announcements[at] + "\n").find("\n" + text + "\n") != std::string::npos) return true;
    }
    return false;
  };
  // Turns a condition on what was heard into one the device can wait for. The screen it is handed
  // is dropped unnamed, so no step can look at it by mistake.
  const auto hearing = [&](std::function<bool()> heard) {
    return [heard = std::move(heard)](const VirtualScreen&) { return heard(); };
  };
  // The lengths are compared first because the sizes are unsigned: with a shorter announcement the
  // subtraction would wrap round to a huge position.
  const auto endsWith = [](const std::string& said, const std::string& end) {
    return said.size() >= end.size() && said.compare(said.size() - end.size(), end.size(), end) == 0;
  };
  // With no line break, rfind gives npos, and adding 1 wraps it to 0, so a one-line announcement
  // is returned whole. "ES S IES OTHER\nES" gives "ES", the marker's word.
  const auto lastLine = [&] { return lastSaid().substr(lastSaid().rfind('\n') + 1); };
  const NounItem item = script::lessonItem(1);
  // Class codes count from 1 and the word lists from 0, hence the subtraction.
  const std::string spelling{kSpellingClassWords.at(static_cast<std::size_t>(item.spellingCode - 1))};
  // The code taken modulo 4, used as an index, is the class after the right one, going round at
  // the end: code 2 gives index 2, the third word, and code 4 gives index 0, the first.
  const std::string wrongSpelling{kSpellingClassWords.at(static_cast<std::size_t>(item.spellingCode % 4))};
  const std::string sound{kSoundClassWords.at(static_cast<std::size_t>(item.soundCode - 1))};

  run.device.when(hearing([&] { return endsWith(lastSaid(), "CAPS LOCK ON, THEN PRESS ANY KEY."); })).type(" ");
  run.device.when(hearing([&] { return endsWith(lastSaid(), "PRESS S TO START THE LESSON"); })).type("S");
  // The question mark on its own line is part of the wait, so the name is typed once the input
  // line has been announced, not merely its instructions.
  run.device.when(hearing([&] { return endsWith(lastSaid(), "FOR EXAMPLE: BRENAX.03\n?"); })).type("BRENAX.03\r");
  run.device.when(hearing([&] { return endsWith(lastSaid(), "(OPA, OPB ...)\n?"); })).type("OPC\r");
  run.device.when(hearing([&] { return endsWith(lastSaid(), "PRESS C TO CONTINUE."); })).type("C");
  run.device.when(hearing([&] { return endsWith(lastSaid(), "3. FAST\n?"); })).type("2\r");
  // The question: the word, then the marker's word at every step; a key when it is the one wanted.
  std::size_t spellingAsked = 0;
  run.device
      .when(hearing([&] {
        // Every check overwrites this, so the one that lets the key through leaves the number of
        // announcements made so far. The verdict on that key can only stand at this index or
        // later.
        spellingAsked = announcements.size();
        return heardSince(0, item.singular) && lastLine() == wrongSpelling;
      }))
      .type("k");
  // WRONG has to be heard after the first try before the marker's word counts; otherwise the right
  // word could be taken while the first answer is still being judged.
  run.device.when(hearing([&] { return heardSince(spellingAsked, "WRONG") && lastLine() == spelling; })).type("k");
  // S and OTHER stand in both legends, so the marker's word alone cannot tell which question is
  // open. Hearing the plural shows that the pronunciation is being asked.
  run.device.when(hearing([&] { return heardSince(0, item.plural) && lastLine() == sound; })).type("k");
  run.device.when(hearing([&] { return heardSince(0, item.sentence) && endsWith(lastSaid(), "SENTENCE.\n?"); }))
      .type(item.answer + "\r");
  run.device.when(hearing([&] { return endsWith(lastSaid(), "PRESS <ENTER> PLEASE."); })).type("\r");
  run.device.when(hearing([&] { return endsWith(lastSaid(), "PRESS ANY KEY TO CONTINUE."); })).type(" ");
  run.device.setIdleLimit(400'000);
  run.run();

  const std::string log = run.state().itemLog.line(1);
  // The wrong try is logged by its code, the right one plus one with 4 going round to 1: for a
  // spelling code of 3 the line has "4 WRONG//3 RIGHT//" before the sound and the sentence.
  EXPECT_EQ(log, script::logSeed(1) + numberText(item.spellingCode % 4 + 1) + " WRONG//" +
                     numberText(item.spellingCode) + " RIGHT//" + numberText(item.soundCode) + " RIGHT//" +
                     item.answer + " RIGHT")
      << "every question answered";
  std::string all;
  std::vector<std::string> saidLines;
  for (const std::string& said : announcements) {
    all += said + "\n";
    // The bound includes the size itself, so a text without a final line break still gives its
    // last line: "A\nB" gives A from 0 and B from 2, and the next start, 4, ends the loop.
    for (std::size_t start = 0; start <= said.size();) {
      // After the last line break find gives npos, which min turns into the end of the text.
      const std::size_t end = std::min(said.find('\n', start), said.size());
      saidLines.push_back(said.substr(start, end - start));
      start = end + 1;
    }
  }
  const auto count = [&](const std::string& line) { return std::count(saidLines.begin(), saidLines.end(), line); };
  EXPECT_EQ(count("WRONG"), 1) << "once for the one wrong try, not at each flash:\n" << all;
  EXPECT_EQ(count("CORRECT"), 2) << "the pronunciation's and the sentence's verdicts:\n" << all;
  EXPECT_EQ(count(item.answer), 2) << "the plural under the pronunciation, and the right answer:\n" << all;
  // A prompt alone is said as "?", with no blank after it, so a line beginning with "? " could
  // only be a prompt followed by typed letters.
  EXPECT_EQ(
      std::count_if(saidLines.begin(), saidLines.end(), [](const std::string& line) { return line.starts_with("? "); }),
      0)
      << "a typed line:\n"
      << all;
  EXPECT_NE(all.find("BRENAX.0 SCORE: 3"), std::string::npos) << "the score after the item:\n" << all;
}

}  // namespace
}  // namespace manyfold
