// Start-up: a fresh state, the caps-lock notice and its any-key wait, and the title that only "S" leaves.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontends/scripted/scripted_lesson.h"

namespace manyfold {
namespace {

// Too long for what is left of row 10 after column 10, the notice starts on the next row.
constexpr const char* kCapsLockNotice = "CAPS LOCK ON, THEN PRESS ANY KEY.";
constexpr const char* kTitlePrompt = "PRESS S TO START THE LESSON";

// With an empty script the run stops at the notice's wait. run() then returns nothing instead of a
// way the lesson ended, and the screen, clock and state can be read as the wait left them.
TEST(StartUp, ShowsTheCapsLockNoticeAndWaitsForAnyKey) {
  ScriptedLesson run;
  EXPECT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.textAt(10, 1), "");
  EXPECT_EQ(run.textAt(11, 1), kCapsLockNotice);
  EXPECT_EQ(run.device.now(), 500);  // the notice's pause of 500 ticks, then the wait
  EXPECT_EQ(run.screen.teacherKeyState(), TeacherKeyState::Armed);
  // The bank has 80 items, and the slot after them holds its end mark, so "EOF" here shows that
  // the load got past the last item.
  EXPECT_EQ(run.state().bank.slot(81).singular, "EOF");
  EXPECT_EQ(run.state().summaries.scoresSummary, std::string(40, ' '));
}

TEST(StartUp, AnyKeyEndsTheNoticeEvenOneTypedBeforeIt) {
  struct Case {
    const char* name;
    bool typedBefore;
    Key key;
  };
  const Case cases[] = {
      {"a lower-case key", false, characterKey('q')},
      {"a key without a character", false, extendedKey(scan::kF1)},
      {"a key typed during the load", true, characterKey('x')},
  };
  for (const Case& c : cases) {
    ScriptedLesson run;
    // Tick 0 comes before the notice is up, so this key is already waiting when the pause ends.
    // The other cases press only once the notice can be seen.
    if (c.typedBefore)
      run.device.at(0);
    else
      run.device.when(kCapsLockNotice);
    run.device.press(c.key);
    run.run();
    EXPECT_EQ(run.textAt(21, 2), kTitlePrompt) << c.name;
    EXPECT_EQ(run.device.now(), 500) << c.name << ": a key waits for no more than the notice's 500 ticks";
  }
}

TEST(StartUp, TheTitleShowsItsTextsInsideTheFrame) {
  ScriptedLesson run;
  run.device.when(kCapsLockNotice).type(" ");
  run.run();
  EXPECT_EQ(run.row(1).substr(0, 11), "VERSION 2.0");
  EXPECT_EQ(run.textAt(5, 11), "MANYFOLD");
  EXPECT_EQ(run.row(5).substr(0, 10), std::string(10, ' '));
  EXPECT_EQ(run.row(7).substr(0, 10), std::string(10, ' '));
  EXPECT_FALSE(run.textAt(7, 11).empty());
  // The text starts in column 11, so its last character stands in column 10 + size: 22 characters
  // end in column 32, the furthest allowed.
  EXPECT_LE(10 + run.textAt(7, 11).size(), 32u) << "the credit line stands inside the frame";
  EXPECT_EQ(run.textAt(21, 2), kTitlePrompt);
  const VirtualScreen& screen = run.screen.screen();
  EXPECT_EQ(screen.pixel(60, 20), Colour::Cyan);
  EXPECT_EQ(screen.pixel(260, 60), Colour::Cyan);
  EXPECT_EQ(screen.pen(), (PixelPoint{60, 60}));
}

TEST(StartUp, OnlyAnUpperCaseSGoesOnFromTheTitle) {
  ScriptedLesson run;
  run.device.when(kCapsLockNotice).type(" ");
  // Three wrong keys, each sent while the prompt stands. The script ends after them, so the title
  // must still be there when the run returns.
  run.device.when(kTitlePrompt).type("s").when(kTitlePrompt).type("x").when(kTitlePrompt).press(extendedKey(scan::kF1));
  run.run();
  EXPECT_EQ(run.textAt(21, 2), kTitlePrompt);

  // A refused "s" must not spoil the wait: the "S" after it still leads to the sign-in.
  ScriptedLesson started;
  started.device.when(kCapsLockNotice).type(" ");
  started.device.when(kTitlePrompt).type("s").when(kTitlePrompt).type("S");
  started.run();
  EXPECT_EQ(started.textAt(10, 2), "WRITE YOUR LOGIN NAME, PLEASE.");
}

TEST(StartUp, TheTeacherKeyAtTheTitleStopsTheLessonBeforeAnyItem) {
  ScriptedLesson run;
  run.device.when(kCapsLockNotice).type(" ");
  run.device.when(kTitlePrompt).teacherKey();
  // The menu has replaced the stop screen by the time the run ends, so only the recorded frames
  // can show it. Their rows count from 0, so index 8 is the row that textAt calls 9.
  run.device.recordFrames();
  run.run();
  const auto& frames = run.device.presentedFrames();
  EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const auto& rows) {
    return rows.at(8).starts_with("STOPPED AT QUESTION  0 ");
  })) << "the stop screen was never shown";
  EXPECT_EQ(run.textAt(5, 1), "TEACHER'S MENU");
  EXPECT_EQ(run.screen.teacherKeyState(), TeacherKeyState::Blocked);
  EXPECT_EQ(run.state().currentItem, 0);
  EXPECT_EQ(run.state().roster.studentCount, 0);
}

}  // namespace
}  // namespace manyfold
