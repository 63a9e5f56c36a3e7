// Sending saved files to the class server, on virtual time: the wait between tries, the queue that keeps a
// file until the server confirms it and drops one the server refuses, and the folder that hands on exactly
// the files a lesson saved, under the names they were saved as.
#include "scorefile/class_sending.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "lesson/stop_sequence.h"
#include "seams/memory_class_server.h"
#include "seams/memory_folder.h"
#include "support/earlier_save.h"

namespace {

using manyfold::Elapsed;
using manyfold::ResultCode;
using manyfold::SendQueue;
using manyfold::UnsentFile;
using namespace std::chrono_literals;

const manyfold::Status kDown{ResultCode::Failed, "cannot reach the class server: Connection"};

TEST(RetryScheduleTest, AFewSecondsAtFirstThenLessOftenUpToTheLongestWait) {
  const manyfold::RetrySchedule schedule;
  const std::vector<Elapsed> waits = {2s, 4s, 8s, 16s, 32s, 60s, 60s};
  for (std::size_t tries = 1; tries <= waits.size(); ++tries) {
    EXPECT_EQ(schedule.waitAfter(static_cast<int>(tries)), waits[tries - 1]) << tries;
  }
  EXPECT_EQ(schedule.waitAfter(1000), 60s);
}

// Drives the queue as the worker does: at each moment, every due file is sent to `server`.
void sendDue(SendQueue& queue, manyfold::ClassServer& server, Elapsed now) {
  while (auto due = queue.nextDue(now)) queue.settle(due->id, server.send(due->bytes), now);
}

TEST(SendQueueTest, AFileIsTriedAgainOnTheScheduleUntilTheServerConfirmsIt) {
  SendQueue queue{manyfold::RetrySchedule{}};
  manyfold::MemoryClassServer server;
  server.answers = {kDown, kDown, kDown};
  queue.add("CBRENAX.KVX", "FIRST", 0s);
  sendDue(queue, server, 0s);  // down
  EXPECT_EQ(queue.nextTry(), Elapsed(2s));
  sendDue(queue, server, 1s);  // not due yet
  EXPECT_EQ(server.received.size(), 1u);
  queue.add("BAL.KVX", "SECOND", 1s);
  sendDue(queue, server, 1s);               // the new file is due at once: down
  sendDue(queue, server, 2s);               // CBRENAX.KVX's second try: down
  EXPECT_EQ(queue.nextTry(), Elapsed(3s));  // BAL.KVX, 2 s after its first try
  EXPECT_EQ(queue.unsent(), (std::vector<UnsentFile>{{"CBRENAX.KVX", kDown.message()}, {"BAL.KVX", kDown.message()}}));
  sendDue(queue, server, 6s);  // both due, in the order they were saved: confirmed
  EXPECT_EQ(server.received, (std::vector<std::string>{"FIRST", "SECOND", "FIRST", "FIRST", "SECOND"}));
  EXPECT_EQ(queue.nextTry(), std::nullopt);
  EXPECT_TRUE(queue.unsent().empty());
}

TEST(SendQueueTest, ARefusedFileIsNotSentAgainAndTheLastRoundTriesEveryWaitingFileOnce) {
  SendQueue queue{manyfold::RetrySchedule{}};
  manyfold::MemoryClassServer server;
  server.answers = {manyfold::Status{ResultCode::Refused, "the class server answered 400: not a score file"}, kDown,
                    kDown};
  queue.add("NOTES.KVX", "NOTES", 0s);
  queue.add("CBRENAX.KVX", "SCORES", 0s);
  sendDue(queue, server, 0s);
  queue.tryAllNow(1s);
  sendDue(queue, server, 1s);
  EXPECT_EQ(server.received, (std::vector<std::string>{"NOTES", "SCORES", "SCORES"}));
  EXPECT_EQ(queue.unsent(),
            (std::vector<UnsentFile>{{"NOTES.KVX", "refused: the class server answered 400: not a score file"},
                                     {"CBRENAX.KVX", kDown.message()}}));
}

TEST(SendingFolderTest, EverySavedFileIsHandedOnUnderItsNameAndAFailedSaveIsNot) {
  manyfold::MemoryFolder disk;
  std::vector<std::pair<std::string, std::string>> saved;
  manyfold::SendingFolder folder(
      disk, [&](const std::string& name, const std::string& bytes) { saved.emplace_back(name, bytes); });
  manyfold::ScriptedLesson run(folder);
  run.lesson.state.roster.entry(1) = {"BRENAX.2", "OPC", 4};
  run.lesson.state.roster.studentCount = 1;
  run.lesson.state.summaries = {"", std::string(40, ' ')};  // as start-up sets them
  disk.files["CBRENAX.KVX"] = manyfold::testing::earlierSave("BRENAX.1", "OPC");
  ASSERT_EQ(manyfold::saveLesson(run.lesson).failure, std::nullopt);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].first, "CBRENAX-2.KVX");
  EXPECT_EQ(saved[0].second, disk.files.at("CBRENAX-2.KVX"));

  disk.freeBytes = 100;
  EXPECT_NE(manyfold::saveLesson(run.lesson).failure, std::nullopt);
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_EQ(disk.files.size(), 2u) << "the failed save's temporary file is removed";
  disk.freeBytes.reset();
  ASSERT_EQ(manyfold::saveLesson(run.lesson).failure, std::nullopt);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1].second, disk.files.at("CBRENAX-2.KVX"));
}

}  // namespace
