// A native lesson's progress notes: each one a note the class server reads, with the state of the lesson at
// that moment; the same state again at every heartbeat while the lesson is under way; and the teacher's stop
// in an answer taken once.
#include "platform/progress_sender.h"

#include <gtest/gtest.h>

#include <thread>

#include "class/live_board.h"
#include "seams/memory_class_server.h"

namespace {

using namespace std::chrono_literals;

// Polls every 5 ms for up to 20 s, because notes reach the server some time after the call that
// caused them. The condition is tried before the deadline is looked at, so one that already holds
// returns at once. A timeout returns false and leaves the failing to the caller's ASSERT_TRUE.
template <typename Condition>
bool eventually(Condition done) {
  const auto giveUp = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// A note that cannot be read fails the test but is left out of the result, so callers must check
// the size before they index into it.
std::vector<manyfold::ProgressNote> readNotes(const std::vector<std::string>& notes) {
  std::vector<manyfold::ProgressNote> read;
  for (const std::string& note : notes) {
    const manyfold::ReadNote one = manyfold::readProgressNote(note);
    EXPECT_TRUE(one.note) << note << ": " << one.problem;
    if (one.note) read.push_back(*one.note);
  }
  return read;
}

TEST(ProgressSenderTest, EachNoteIsOneTheClassServerReadsWithTheLessonsStateThen) {
  manyfold::MemoryClassServer server;
  {
    // With a heartbeat of one hour none falls within the test, so the exact counts 1 to 4 come
    // from the calls alone. The inner block destroys the sender before the notes are read back.
    manyfold::ProgressSender sender(
        server, [] { return std::string("lesson-0123456789abcdef"); }, 1h);
    sender.lessonStarted();
    ASSERT_TRUE(eventually([&] { return server.notes().size() == 1; }));
    sender.itemEnded("BRENAX.0", "OPC", 0, 0);
    ASSERT_TRUE(eventually([&] { return server.notes().size() == 2; }));
    // The count goes from 2 to 3 over this call and the next together; the key press shows up as
    // keyAgoMs in the answer's note.
    sender.keyPressed();
    sender.answered({"BRENAX.0", "OPC", 1, -1, 2, 2, {{1, 1, 1, 2}, {0, 0, 0, 0}}, {{300, false}, {2500, false}}});
    ASSERT_TRUE(eventually([&] { return server.notes().size() == 3; }));
    sender.lessonStopped();
    ASSERT_TRUE(eventually([&] { return server.notes().size() == 4; }));
  }
  const std::vector<manyfold::ProgressNote> notes = readNotes(server.notes());
  ASSERT_EQ(notes.size(), 4U);
  for (const manyfold::ProgressNote& note : notes) EXPECT_EQ(note.lesson, "lesson-0123456789abcdef");
  EXPECT_TRUE(notes[0].login.empty()) << "at its start the lesson has nobody signed in";
  EXPECT_FALSE(notes[0].keyAgoMs) << "no key yet";
  EXPECT_EQ(notes[1].login, "BRENAX.0");
  EXPECT_EQ(notes[1].section, "OPC");
  // Only the presence of a time is checked, since its value depends on how fast the test runs.
  EXPECT_TRUE(notes[1].sinceSignInMs);
  const manyfold::ProgressNote& answer = notes[2];
  EXPECT_EQ(answer.item, 1);
  EXPECT_EQ(answer.score, -1);
  EXPECT_EQ(answer.triesOnItem, 2);
  EXPECT_EQ(answer.wrongInRow, 2);
  EXPECT_EQ(answer.recentItems, (std::vector<manyfold::ItemTries>{{1, 1, 1, 2}, {0, 0, 0, 0}}));
  EXPECT_EQ(answer.recentAnswers, (std::vector<manyfold::RecentAnswer>{{300, false}, {2500, false}}));
  EXPECT_TRUE(answer.keyAgoMs);
  EXPECT_TRUE(notes[3].ended);
}

TEST(ProgressSenderTest, TheStateComesAgainAtEveryHeartbeatAndTheTeachersStopIsTakenOnce) {
  manyfold::MemoryClassServer server;
  manyfold::ProgressSender sender(
      server, [] { return std::string("lesson-0123456789abcdef"); }, 10ms);
  sender.lessonStarted();
  sender.itemEnded("BRENAX.0", "OPC", 0, 0);
  // The two calls above account for one note each, so five notes need heartbeats as well.
  ASSERT_TRUE(eventually([&] { return server.notes().size() >= 5; })) << "the heartbeats";
  EXPECT_FALSE(sender.takeStopAsked());
  server.askToStop(true);
  // The poll that returns true is itself the one that takes the stop.
  ASSERT_TRUE(eventually([&] { return sender.takeStopAsked(); }));
  const std::size_t seen = server.notes().size();
  // Three more notes give a repeated stop the chance to show before the next check.
  ASSERT_TRUE(eventually([&] { return server.notes().size() >= seen + 3; }));
  EXPECT_FALSE(sender.takeStopAsked()) << "one stop asked is carried out once";
  sender.lessonStopped();
  // A server that cannot be reached costs nothing but the notes.
  server.setReachable(false);
  sender.lessonStarted();
  ASSERT_TRUE(eventually([&] { return server.notes().size() >= seen + 6; }));
  EXPECT_FALSE(sender.takeStopAsked());
}

TEST(ProgressSenderTest, TextsAreEscapedAndTheirBytesReadAsLatin1) {
  const std::string json = manyfold::progressNoteJson(
      "lesson-0123456789abcdef", {"A\"B\\\xe9\x01", "OPC", 1, 0, 1, 0, {}, {}}, true, false, 5, 10, 8);
  const manyfold::ReadNote read = manyfold::readProgressNote(json);
  ASSERT_TRUE(read.note) << json << ": " << read.problem;
  // The byte E9 is U+00E9 in Latin-1, which UTF-8 writes as C3 A9; the quote, the backslash and
  // the control byte 01 come back unchanged.
  EXPECT_EQ(read.note->login, "A\"B\\\xc3\xa9\x01");
}

}  // namespace
