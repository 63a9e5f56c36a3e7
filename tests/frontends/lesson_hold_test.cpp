// The lesson's hold while the terminal is too small: a clock that stands still, keys dropped, the teacher
// key kept for the screen's return, a close let through.
#include "frontends/terminal/lesson_hold.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace manyfold {
namespace {

// One hold's beginning and end in real time.
struct Hold {
  Ticks from, to;
};

TEST(LessonHold, TheLessonsClockStandsStillWhileHeld) {
  struct Case {
    const char* name;
    std::vector<Hold> holds;
    Ticks realNow;
    Ticks lessonNow;
  };
  // The lesson's time is the real time less all the time held: holds of 200 and 50 ticks turn 500
  // into 250. At the very end of a hold the lesson is still where the hold began.
  const Case cases[] = {
      {"no hold", {}, 500, 500},
      {"as it ends", {{100, 300}}, 300, 100},
      {"after it", {{100, 300}}, 350, 150},
      {"after two", {{100, 300}, {400, 450}}, 500, 250},
      {"a hold that ended where it began", {{100, 100}}, 150, 150},
  };
  for (const Case& c : cases) {
    LessonHold hold;
    for (const Hold& span : c.holds) {
      hold.hold(span.from);
      // If this call moved the beginning to the midpoint, the hold from 100 to 300 would count as
      // 100 ticks instead of 200.
      hold.hold((span.from + span.to) / 2);  // a second size message during the hold changes nothing
      hold.release(span.to);
    }
    EXPECT_EQ(hold.lessonTime(c.realNow), c.lessonNow) << c.name;
  }
  LessonHold open;
  EXPECT_EQ(open.lessonTime(150), 150) << "before a hold";
  open.hold(200);
  EXPECT_EQ(open.lessonTime(200), 200) << "as a hold begins";
  // During a hold the answer stays at its beginning, however late the question comes.
  EXPECT_EQ(open.lessonTime(900), 200) << "a hold still on";
}

TEST(LessonHold, DeadlinesComeLaterByTheTimeHeld) {
  LessonHold hold;
  EXPECT_EQ(hold.realTime(1000), 1000);
  hold.hold(100);
  hold.release(350);
  // The hold lasted 250 ticks, so a deadline at lesson time 1000 falls due at 1250. The next check
  // converts it back, as the two conversions must undo each other.
  EXPECT_EQ(hold.realTime(1000), 1250);
  EXPECT_EQ(hold.lessonTime(hold.realTime(1000)), 1000);
  // No deadline must remain none, not become a number 250 ticks past it; a sum that would pass it
  // stops there.
  EXPECT_EQ(hold.realTime(kNoDeadline), kNoDeadline);
  EXPECT_EQ(hold.realTime(kNoDeadline - 1), kNoDeadline) << "no overflow near the end of time";
}

TEST(LessonHold, KeysAreDroppedAndTheTeacherKeyWaitsForTheScreen) {
  const InputEvent key = InputEvent::of(characterKey('S'));
  const InputEvent teacher = InputEvent::teacherKey();
  const InputEvent close = InputEvent::closeRequest();
  const std::vector<InputEvent> all = {key, teacher, key, close, teacher};
  const auto kinds = [](const std::vector<InputEvent>& events) {
    std::vector<InputEvent::Kind> kinds;
    kinds.reserve(events.size());
    for (const InputEvent& event : events) kinds.push_back(event.kind);
    return kinds;
  };
  using Kind = InputEvent::Kind;

  LessonHold hold;
  EXPECT_EQ(kinds(hold.pass(all)), kinds(all)) << "nothing held: everything passes";
  hold.hold(10);
  EXPECT_EQ(kinds(hold.pass(all)), std::vector<Kind>{Kind::CloseRequest}) << "held: only the close";
  EXPECT_EQ(kinds(hold.pass({teacher})), std::vector<Kind>{});
  EXPECT_EQ(kinds(hold.release(20)), std::vector<Kind>{Kind::TeacherKey}) << "several presses as one";
  EXPECT_EQ(kinds(hold.release(30)), std::vector<Kind>{}) << "served once";

  hold.hold(40);
  hold.pass({key});
  EXPECT_EQ(kinds(hold.release(50)), std::vector<Kind>{}) << "no press, nothing to serve";

  // A stop at once during a hold is served as one, whatever plain presses came with it.
  hold.hold(60);
  hold.pass({teacher, InputEvent::stopAtOnce(), teacher});
  EXPECT_EQ(kinds(hold.release(70)), std::vector<Kind>{Kind::StopAtOnce});
}

}  // namespace
}  // namespace manyfold
