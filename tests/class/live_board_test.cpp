// Progress notes and the live board: what a note must hold; each lesson's state from its notes; the stops
// carried in the answers; a lesson's file marked once it lands; a page's new lesson in place of its last;
// two machines under one login; and only what changed told to the teacher's page.
#include "class/live_board.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using manyfold::LiveBoard;
using manyfold::LiveState;
using manyfold::ProgressNote;
using namespace std::chrono_literals;

// A JSON member without its braces, so that a case can add further members before closing the
// object. The id has 16 characters; the refused id ending in "/" has 16 as well, so there it is
// the character that fails and not the length.
constexpr const char* kLesson = R"("lesson":"abcdefgh12345678")";
// The board is handed the time with each call, so offsets from this fixed point stand in for
// waiting and hours pass at once.
const LiveBoard::Clock::time_point kStart{std::chrono::hours(1000)};

// The accepted bodies show that a note may leave out login, section, item and score, as one that
// reports an end or a close does. The refused ones each break one rule: a wrong type, a value out
// of range, a row of the wrong length, a body that is no whole JSON object, or one padded with
// 5000 spaces.
TEST(LiveBoardTest, ANoteIsReadOnlyWhenEachFieldHasItsTypeAndBounds) {
  struct Case {
    std::string body;
    bool read;
  };
  // Held as a std::string because "{" + kLesson would try to add two pointers and not compile.
  const std::string lesson = kLesson;
  for (const Case& c : {
           Case{"{" + lesson + R"(,"login":"BRENAX.0","section":"OPC","item":12,"score":7})", true},
           Case{"{" + lesson + R"(,"ended":true})", true},
           Case{"{" + lesson + R"(,"closed":true})", true},
           Case{"{" + lesson + R"(,"sinceStartMs":1200,"keyAgoMs":5})", true},
           Case{"{" + lesson + R"(,"login":"B","section":"OPC","item":3,"score":-2,"tries":4,"wrongInRow":2,)" +
                    R"("recentItems":[[3,2,0,2],[2,0,0,0]],"recentAnswers":[[300,0],[2500,1]],"keyAgoMs":40,)" +
                    R"("sinceSignInMs":9000})",
                true},
           Case{R"({"lesson":"short","login":"B","section":"O","item":1,"score":1})", false},
           Case{R"({"lesson":"abcdefgh1234567/","login":"B","section":"O","item":1,"score":1})", false},
           Case{"{" + lesson + R"(,"login":7,"section":"OPC","item":12,"score":7})", false},
           Case{"{" + lesson + R"(,"login":"B","section":"OPC","item":-1,"score":7})", false},
           Case{"{" + lesson + R"(,"login":"B","section":"OPC","item":"12","score":7})", false},
           Case{"{" + lesson + R"(,"ended":"yes"})", false},
           Case{"{" + lesson + R"(,"recentItems":[[1,-1,0,0]]})", false},
           Case{"{" + lesson + R"(,"recentItems":[[1,0,0]]})", false},
           Case{"{" + lesson + R"(,"recentItems":[[1001,0,0,0]]})", false},
           Case{"{" + lesson + R"(,"recentAnswers":[[300,2]]})", false},
           Case{"{" + lesson + R"(,"recentAnswers":[300,1]})", false},
           Case{"{" + lesson + R"(,"keyAgoMs":-5})", false},
           Case{"{" + lesson + R"(,"login":")" + std::string(41, 'A') + R"(","section":"O","item":1,"score":1})",
                false},
           Case{"[1,2]", false},
           Case{"{" + lesson, false},
           Case{"{" + lesson + R"(,"login":"B","section":"O","item":1,"score":1,"pad":")" + std::string(5000, ' ') +
                    "\"}",
                false},
       }) {
    // The body is cut to 120 characters in the message below, or the padded case would print
    // thousands of spaces.
    const manyfold::ReadNote note = manyfold::readProgressNote(c.body);
    EXPECT_EQ(note.note.has_value(), c.read) << c.body.substr(0, 120) << ": " << note.problem;
    if (!c.read) {
      EXPECT_FALSE(note.problem.empty());
    }
  }
}

// A note with a lesson id and no login, which the board takes as a student still at the sign-in.
ProgressNote signingIn(const std::string& lesson) {
  ProgressNote note;
  note.lesson = lesson;
  return note;
}

// A note from a signed-in student whose last key was pressed as the note was sent; keyAgoMs of 0
// keeps the lesson from being judged idle at that moment.
ProgressNote at(const std::string& lesson, const std::string& login, int item, long long score) {
  ProgressNote note;
  note.lesson = lesson;
  note.login = login;
  note.section = "OPC";
  note.item = item;
  note.score = score;
  note.keyAgoMs = 0;
  return note;
}

// Sets exactly one of the two flags: a lesson that stopped, or with closed a page that went away
// without a stop. The board treats them differently, as Stopped and Left.
ProgressNote ended(const std::string& lesson, bool closed = false) {
  ProgressNote note;
  note.lesson = lesson;
  note.ended = !closed;
  note.closed = closed;
  return note;
}

// Gives a reference into the list passed in. With a list made just for the call it lasts until the
// end of that full expression, so tests that keep a lesson copy it into a variable.
const manyfold::LiveLesson& lessonOf(const std::vector<manyfold::LiveLesson>& lessons, const std::string& id) {
  for (const auto& lesson : lessons) {
    if (lesson.id == id) return lesson;
  }
  // An exception ends the test as failed, where a returned default lesson could satisfy a check by
  // chance.
  throw std::runtime_error("no lesson " + id);
}

// ZOE is noted before ABE but shown after, so the order comes from the login and not from arrival;
// the lesson without a login comes last. Two notes with the same lesson id make one lesson, hence
// three lessons from four notes.
TEST(LiveBoardTest, EachLessonShowsInItsLoginsOrderWithItsState) {
  LiveBoard board;
  board.note(signingIn("lesson-of-zoe-0001"), "run-zoe", "10.0.0.2", kStart);
  board.note(at("lesson-of-zoe-0001", "ZOE", 1, 1), "run-zoe", "10.0.0.2", kStart + 1s);
  board.note(at("lesson-of-abe-0001", "ABE", 3, 2), "run-abe", "10.0.0.3", kStart + 2s);
  board.note(signingIn("lesson-of-kim-0001"), "run-kim", "10.0.0.4", kStart + 3s);
  std::vector<manyfold::LiveLesson> lessons = board.lessons();
  ASSERT_EQ(lessons.size(), 3U);
  EXPECT_EQ(lessons[0].login, "ABE");
  EXPECT_EQ(lessons[1].login, "ZOE");
  EXPECT_EQ(lessons[2].judgement.state, LiveState::SigningIn);
  EXPECT_EQ(lessons[0].address, "10.0.0.3");

  // A minute without a key is idle, twenty seconds without a note is left, and a closed page has left.
  board.note(at("lesson-of-abe-0001", "ABE", 3, 2), "run-abe", "10.0.0.3", kStart + 65s);
  // This lesson is heard from one second before the refresh, so it can be Left only because its
  // page closed.
  board.note(ended("lesson-of-kim-0001", true), "run-kim", "10.0.0.4", kStart + 65s);
  // ZOE was last heard at 1 s, so at 66 s it has been silent for 65 s, while ABE was heard a
  // second ago.
  board.refresh(kStart + 66s);
  lessons = board.lessons();
  EXPECT_EQ(lessonOf(lessons, "lesson-of-abe-0001").judgement.state, LiveState::Working);
  EXPECT_EQ(lessonOf(lessons, "lesson-of-zoe-0001").judgement.state, LiveState::Left);
  EXPECT_EQ(lessonOf(lessons, "lesson-of-kim-0001").judgement.state, LiveState::Left);
  ProgressNote quiet = at("lesson-of-abe-0001", "ABE", 3, 2);
  // Sent at 70 s, this puts the last key at 9 s. The note before it had put it at 65 s, so the
  // newest note must replace the earlier time; keeping the later of the two would leave the lesson
  // Working.
  quiet.keyAgoMs = 61000;
  board.note(quiet, "run-abe", "10.0.0.3", kStart + 70s);
  EXPECT_EQ(lessonOf(board.lessons(), "lesson-of-abe-0001").judgement.state, LiveState::Idle);
  // Lessons silent for this long are dropped from the board and not just shown as Left.
  board.refresh(kStart + 3h);
  EXPECT_TRUE(board.lessons().empty());
}

// The result of note() is the answer to the page: true tells it to stop. askToStop and
// askAllToStop give the number of lessons asked, and the request then waits for the lesson's next
// note.
TEST(LiveBoardTest, AStopReachesEachLessonInTheAnswersToItsNotesUntilItHasStopped) {
  LiveBoard board;
  board.note(at("lesson-of-abe-0001", "ABE", 3, 2), "run-abe", "10.0.0.3", kStart);
  board.note(signingIn("lesson-of-zoe-0001"), "run-zoe", "10.0.0.2", kStart);
  board.note(at("lesson-of-kim-0001", "KIM", 2, 2), "run-kim", "10.0.0.4", kStart);
  board.note(ended("lesson-of-kim-0001"), "run-kim", "10.0.0.4", kStart + 1s);
  EXPECT_EQ(board.askToStop("lesson-of-abe-0001", kStart + 2s), 1);
  EXPECT_EQ(board.askToStop("lesson-of-nobody-01", kStart + 2s), 0);
  // The request for ABE must not leak into another lesson's answer.
  EXPECT_FALSE(board.note(signingIn("lesson-of-zoe-0001"), "run-zoe", "10.0.0.2", kStart + 3s));
  EXPECT_TRUE(board.note(at("lesson-of-abe-0001", "ABE", 3, 2), "run-abe", "10.0.0.3", kStart + 3s));
  EXPECT_EQ(lessonOf(board.lessons(), "lesson-of-abe-0001").judgement.state, LiveState::Stopping);

  // The stopped lesson is not asked again; the one at its sign-in is.
  EXPECT_EQ(board.askAllToStop(kStart + 4s), 2);
  // The two just asked are ABE, still Stopping, and this one; KIM had already ended.
  EXPECT_TRUE(board.note(signingIn("lesson-of-zoe-0001"), "run-zoe", "10.0.0.2", kStart + 5s));
  EXPECT_FALSE(board.note(ended("lesson-of-abe-0001"), "run-abe", "10.0.0.3", kStart + 5s));
  // A late note after the end neither asks for a stop again nor brings the lesson back to Working,
  // and the stop time stays at 5 s.
  EXPECT_FALSE(board.note(at("lesson-of-abe-0001", "ABE", 3, 2), "run-abe", "10.0.0.3", kStart + 6s));
  manyfold::LiveLesson abe = lessonOf(board.lessons(), "lesson-of-abe-0001");
  EXPECT_EQ(abe.judgement.state, LiveState::Stopped);
  EXPECT_EQ(abe.facts.stopped, kStart + 5s);

  // Its file, from its run, marks it saved; a file of another run of the same student does not.
  board.fileSaved("run-other", "10.0.0.9", "ABE", "OPC", "CABE-2.KVX", kStart + 6s);
  EXPECT_EQ(lessonOf(board.lessons(), "lesson-of-abe-0001").judgement.state, LiveState::Stopped);
  // The run ties a file to its lesson. The file before this one had the same login and section but
  // came from another run and address.
  board.fileSaved("run-abe", "10.0.0.3", "ABE", "OPC", "CABE.KVX", kStart + 7s);
  abe = lessonOf(board.lessons(), "lesson-of-abe-0001");
  EXPECT_EQ(abe.judgement.state, LiveState::Saved);
  EXPECT_EQ(abe.savedName, "CABE.KVX");
  EXPECT_EQ(abe.facts.saved, kStart + 7s);

  // The lesson stopped at its sign-in: its file names the student.
  board.note(ended("lesson-of-zoe-0001"), "run-zoe", "10.0.0.2", kStart + 8s);
  // This lesson never had a login in its notes, so the one shown afterwards can come only from
  // this call. An empty section is accepted.
  board.fileSaved("run-zoe", "10.0.0.2", "ZO", "", "ZO.KVX", kStart + 9s);
  const manyfold::LiveLesson zoe = lessonOf(board.lessons(), "lesson-of-zoe-0001");
  EXPECT_EQ(zoe.judgement.state, LiveState::Saved);
  EXPECT_EQ(zoe.login, "ZO");
}

// A page is known by its run: a new lesson id under the same run removes the old lesson. The same
// login under two runs at two addresses keeps both lessons, and each names the other's address.
TEST(LiveBoardTest, APagesNewLessonTakesThePlaceOfItsLastAndTwoMachinesAreMarked) {
  LiveBoard board;
  board.note(at("lesson-one-of-page", "ABE", 80, 200), "run-page", "10.0.0.3", kStart);
  board.note(ended("lesson-one-of-page"), "run-page", "10.0.0.3", kStart + 1s);
  board.note(signingIn("lesson-two-of-page"), "run-page", "10.0.0.3", kStart + 2s);
  std::vector<manyfold::LiveLesson> lessons = board.lessons();
  ASSERT_EQ(lessons.size(), 1U);
  EXPECT_EQ(lessons[0].id, "lesson-two-of-page");

  board.note(at("lesson-two-of-page", "BRENAX.0", 1, 1), "run-page", "10.0.0.3", kStart + 3s);
  board.note(at("lesson-of-other-page", "BRENAX.0", 4, 3), "run-other", "10.0.0.4", kStart + 4s);
  lessons = board.lessons();
  EXPECT_EQ(lessonOf(lessons, "lesson-two-of-page").otherMachines, std::vector<std::string>{"10.0.0.4"});
  EXPECT_EQ(lessonOf(lessons, "lesson-of-other-page").otherMachines, std::vector<std::string>{"10.0.0.3"});
  // An ended lesson stays on the board but no longer counts as a second machine.
  board.note(ended("lesson-of-other-page"), "run-other", "10.0.0.4", kStart + 5s);
  EXPECT_TRUE(lessonOf(board.lessons(), "lesson-two-of-page").otherMachines.empty());
}

// The mark goes from the lesson left on the first machine whichever way the other lesson ends, and a third
// student's lessons never take it.
TEST(LiveBoardTest, TheTwoMachinesMarkGoesWhenTheOtherLessonStopsIsClosedReplacedOrSilent) {
  // Each ending acts on the lesson of run-b; the check afterwards is on run-a's, which itself did
  // not end.
  struct Case {
    const char* what;
    std::function<void(LiveBoard&)> ending;
  };
  for (const Case& c : {
           Case{"a stop",
                [](LiveBoard& board) { board.note(ended("lesson-on-b-00001"), "run-b", "10.0.0.4", kStart + 5s); }},
           Case{"the page's new lesson",
                [](LiveBoard& board) { board.note(signingIn("lesson-on-b-00002"), "run-b", "10.0.0.4", kStart + 5s); }},
           Case{"the page closed",
                [](LiveBoard& board) {
                  board.note(ended("lesson-on-b-00001", true), "run-b", "10.0.0.4", kStart + 5s);
                }},
           Case{"its silence",
                [](LiveBoard& board) {
                  // Machine a speaks again so that it stays live. Machine b was last heard at 2 s,
                  // so by 30 s it has been silent for 28 s, past the 20 s limit.
                  board.note(at("lesson-on-a-00001", "BRENAX.0", 1, 1), "run-a", "10.0.0.3", kStart + 30s);
                  board.refresh(kStart + 30s);
                }},
       }) {
    LiveBoard board;
    board.note(at("lesson-on-a-00001", "BRENAX.0", 1, 1), "run-a", "10.0.0.3", kStart);
    board.note(at("lesson-of-zoe-001", "ZOE", 1, 1), "run-z", "10.0.0.5", kStart + 1s);
    board.note(at("lesson-on-b-00001", "BRENAX.0", 2, 1), "run-b", "10.0.0.4", kStart + 2s);
    // Without the mark in place first, the check after the ending would pass even if marks were
    // never set.
    ASSERT_EQ(lessonOf(board.lessons(), "lesson-on-a-00001").otherMachines, std::vector<std::string>{"10.0.0.4"})
        << c.what;
    EXPECT_TRUE(lessonOf(board.lessons(), "lesson-of-zoe-001").otherMachines.empty()) << c.what;
    c.ending(board);
    EXPECT_TRUE(lessonOf(board.lessons(), "lesson-on-a-00001").otherMachines.empty()) << c.what;
  }
}

// A reader keeps the version it last saw and asks for what came after it. A lesson counts as
// changed by what is shown of it, not by having been heard from.
TEST(LiveBoardTest, OnlyWhatChangedIsToldAndANoteThatChangesNothingIsNotAChange) {
  LiveBoard board;
  board.note(at("lesson-of-abe-0001", "ABE", 3, 2), "run-abe", "10.0.0.3", kStart);
  board.note(at("lesson-of-zoe-0001", "ZOE", 1, 1), "run-zoe", "10.0.0.2", kStart);
  // Taken after both lessons exist, so their arrival is not among the changes asked for below.
  const unsigned long long seen = board.version();
  board.note(at("lesson-of-zoe-0001", "ZOE", 1, 1), "run-zoe", "10.0.0.2", kStart + 3s);  // a heartbeat
  EXPECT_EQ(board.version(), seen);
  board.note(at("lesson-of-abe-0001", "ABE", 4, 3), "run-abe", "10.0.0.3", kStart + 3s);
  board.note(signingIn("lesson-of-kim-0001"), "run-zoe", "10.0.0.2", kStart + 4s);  // the page starts again
  const manyfold::LiveChanges changes = board.changesSince(seen);
  // False means the answer holds differences to apply to what the reader already has. They are ABE
  // at its new item and the new lesson of run-zoe, with that run's old lesson listed as gone.
  EXPECT_FALSE(changes.everything);
  ASSERT_EQ(changes.lessons.size(), 2U);
  EXPECT_EQ(changes.gone, std::vector<std::string>{"lesson-of-zoe-0001"});
  // Asking from the current version gives nothing, so a reader that is up to date is told of no
  // lesson twice.
  EXPECT_TRUE(board.changesSince(board.version()).lessons.empty());
}

}  // namespace
