// The room's own view: which students the teacher's page marks (two machines at once, a latest lesson from
// another machine than the one it replaced) with a line to look at, and the per-address limits.
#include "class/class_room.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class/teacher_page.h"
#include "harness/temporary_folder.h"

namespace {

using manyfold::ClassRoom;
using manyfold::StudentMark;
using std::chrono::minutes;

const std::string kRunA(32, 'a');
const std::string kRunB(32, 'b');

ClassRoom roomIn(const std::filesystem::path& folder, manyfold::RoomLimits limits = {}) {
  return {folder, *manyfold::folderIdentity(folder), limits};
}

TEST(ClassRoomTest, AStudentOnTwoMachinesAtOnceOrReplacedFromAnotherIsMarkedOnItsRowAndToldOnce) {
  struct Heard {
    std::string run;
    std::string address;
    int minute;
  };
  struct Case {
    const char* name;
    std::vector<Heard> heard;
    std::string replacedFrom;  // the address of the upload that replaced run A's file; empty: none
    std::vector<StudentMark> marks;
    std::size_t notices;
  };
  const std::vector<StudentMark> twoMachines{{"BRENAX.0", "OPC", "two machines at once"}};
  const std::vector<StudentMark> fromAnother{{"BRENAX.0", "OPC", "from another machine"}};
  const Case cases[] = {
      {"two runs on two machines, overlapping",
       {{kRunA, "10.0.0.7", 0}, {kRunB, "10.0.0.8", 5}, {kRunA, "10.0.0.7", 10}, {kRunB, "10.0.0.8", 12}},
       "",
       twoMachines,
       1},
      {"one run after the other on two machines", {{kRunA, "10.0.0.7", 0}, {kRunB, "10.0.0.8", 5}}, "", {}, 0},
      {"two runs on one machine at once",
       {{kRunA, "10.0.0.7", 0}, {kRunB, "10.0.0.7", 1}, {kRunA, "10.0.0.7", 2}},
       "",
       {},
       0},
      {"the latest lesson from another machine", {{kRunA, "10.0.0.7", 0}}, "10.0.0.9", fromAnother, 1},
      {"the latest lesson from the same machine", {{kRunA, "10.0.0.7", 0}}, "10.0.0.7", {}, 0},
  };
  for (const Case& c : cases) {
    const manyfold::testing::TemporaryFolder folder("room");
    ClassRoom room = roomIn(folder.path());
    const auto start = ClassRoom::Clock::now();
    for (const Heard& heard : c.heard) {
      room.heardRun(heard.run, heard.address, "BRENAX.0", "OPC", start + minutes(heard.minute));
    }
    if (!c.replacedFrom.empty()) room.replacedRun({"BRENAX.0", "OPC"}, kRunA, c.replacedFrom);
    EXPECT_EQ(room.marks(), c.marks) << c.name;
    EXPECT_EQ(room.notices().size(), c.notices) << c.name;
    // The teacher's page gets the marks with its view.
    manyfold::RoomEvent view;
    view.marks = room.marks();
    const std::string event = manyfold::roomEvent(view);
    EXPECT_EQ(event.find("\"why\":\"") != std::string::npos, !c.marks.empty()) << c.name << ": " << event;
  }
}

TEST(ClassRoomTest, UploadsAndEarlierRunsAreLimitedPerMachineButNotForThisComputer) {
  const manyfold::testing::TemporaryFolder folder("room");
  ClassRoom room = roomIn(folder.path(), {3, 2});
  const auto now = ClassRoom::Clock::now();
  for (int upload = 0; upload < 3; ++upload) EXPECT_TRUE(room.admitUpload("10.0.0.7", now).ok()) << upload;
  EXPECT_EQ(room.admitUpload("10.0.0.7", now).code(), manyfold::ResultCode::Busy);
  EXPECT_TRUE(room.admitUpload("10.0.0.8", now).ok()) << "another machine has its own count";
  EXPECT_TRUE(room.admitUpload("10.0.0.7", now + minutes(1)).ok()) << "a minute later";
  for (int upload = 0; upload < 10; ++upload) EXPECT_TRUE(room.admitUpload("127.0.0.1", now).ok()) << upload;

  const manyfold::LessonOwner owner{"BRENAX.0", "OPC"};
  EXPECT_TRUE(room.admitEarlierRun(owner, "10.0.0.7", now).ok());
  EXPECT_TRUE(room.admitEarlierRun(owner, "10.0.0.7", now).ok());
  EXPECT_EQ(room.admitEarlierRun(owner, "10.0.0.7", now).code(), manyfold::ResultCode::Busy);
  EXPECT_TRUE(room.admitEarlierRun({"OTHER", "OPC"}, "10.0.0.7", now).ok()) << "another student";
  EXPECT_TRUE(room.admitEarlierRun(owner, "10.0.0.7", now + std::chrono::hours(1)).ok()) << "an hour later";
  EXPECT_EQ(room.notices().size(), 2u) << "each refusal is a line to look at";
}

// The runs the room has heard of are bounded (a flood of made-up run ids cannot fill the server's memory): past
// 5,000, the one heard from longest ago is forgotten, and a later note of it is a run heard of afresh.
TEST(ClassRoomTest, PastFiveThousandRunsTheOneHeardFromLongestAgoIsForgotten) {
  const manyfold::testing::TemporaryFolder folder("room");
  ClassRoom room = roomIn(folder.path());
  const auto start = ClassRoom::Clock::now();
  const std::string firstSeen = room.heardRun(kRunA, "10.0.0.7", "", "", start);
  room.heardRun(kRunB, "10.0.0.8", "", "", start + minutes(1));
  for (int run = 0; run < 5000; ++run) {
    room.heardRun(std::to_string(run), "10.0.0.9", "", "", start + minutes(2));
    if (run % 1000 == 0) room.heardRun(kRunB, "10.0.0.8", "", "", start + minutes(2));  // B is still heard of
  }
  const auto later = start + minutes(90);
  EXPECT_EQ(room.heardRun(kRunB, "10.0.0.8", "", "", later), room.heardRun(kRunB, "10.0.0.8", "", "", start))
      << "a run heard of lately keeps the time it was first heard of";
  EXPECT_NE(room.heardRun(kRunA, "10.0.0.7", "", "", later), firstSeen) << "the oldest run is not forgotten";
}

}  // namespace
