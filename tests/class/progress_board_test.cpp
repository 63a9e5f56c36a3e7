// Progress notes: what a note must hold, and who the board shows as under way.
#include "class/progress_board.h"

#include <gtest/gtest.h>

namespace {

// Checks the two halves of progress reporting: readProgressNote turns a JSON body into a note or a
// problem, and ProgressBoard keeps the notes and tells who is under way. The board is handed its
// times by the caller, so the tests can move hours ahead without waiting. This constant is a valid
// lesson field without braces, around which most bodies are built.
constexpr const char* kLesson = R"("lesson":"abcdefgh12345678")";

TEST(ProgressBoardTest, ANoteIsReadOnlyWhenEachFieldHasItsTypeAndBounds) {
  struct Case {
    std::string body;
    bool read;
  };
  const std::string lesson = kLesson;
  // A note that ends a lesson needs no login, section, item or score. The refused bodies have a
  // lesson id too short or with a slash, a field of the wrong type, a negative item, a login of 41
  // characters, an array or an unclosed object as JSON, or 5000 characters of padding.
  for (const Case& c : {
           Case{"{" + lesson + R"(,"login":"BRENAX.0","section":"OPC","item":12,"score":7})", true},
           Case{"{" + lesson + R"(,"ended":true})", true},
           Case{R"({"lesson":"short","login":"B","section":"O","item":1,"score":1})", false},
           Case{R"({"lesson":"abcdefgh1234567/","login":"B","section":"O","item":1,"score":1})", false},
           Case{"{" + lesson + R"(,"login":7,"section":"OPC","item":12,"score":7})", false},
           Case{"{" + lesson + R"(,"login":"B","section":"OPC","item":-1,"score":7})", false},
           Case{"{" + lesson + R"(,"login":"B","section":"OPC","item":"12","score":7})", false},
           Case{"{" + lesson + R"(,"login":")" + std::string(41, 'A') + R"(","section":"O","item":1,"score":1})",
                false},
           Case{"[1,2]", false},
           Case{"{" + lesson, false},
           Case{"{" + lesson + R"(,"login":"B","section":"O","item":1,"score":1,"pad":")" + std::string(5000, ' ') +
                    "\"}",
                false},
       }) {
    const manyfold::ReadNote note = manyfold::readProgressNote(c.body);
    EXPECT_EQ(note.note.has_value(), c.read) << c.body.substr(0, 120) << ": " << note.problem;
    if (!c.read) {
      EXPECT_FALSE(note.problem.empty());
    }
  }
}

TEST(ProgressBoardTest, TheBoardShowsEachLessonsLastNoteUntilItEnds) {
  manyfold::ProgressBoard board;
  const auto start = manyfold::ProgressBoard::Clock::now();
  board.note({"lesson-of-zoe-0001", false, "ZOE", "OPC", 0, 0}, start);
  board.note({"lesson-of-abe-0001", false, "ABE", "OPC", 3, 2}, start);
  // The same lesson id as the first note, so it replaces that one and does not add a third lesson.
  // Its time is kept too: asked at 30 seconds, ZOE last answered 20 seconds ago and ABE 30.
  board.note({"lesson-of-zoe-0001", false, "ZOE", "OPC", 4, 3}, start + std::chrono::seconds(10));
  auto lessons = board.underWay(start + std::chrono::seconds(30));
  ASSERT_EQ(lessons.size(), 2U);
  // ABE comes first although ZOE's note arrived first, so the list is not in order of arrival.
  EXPECT_EQ(lessons[0].login, "ABE");
  EXPECT_EQ(lessons[0].sinceLastAnswer, std::chrono::seconds(30));
  EXPECT_EQ(lessons[1].item, 4);
  EXPECT_EQ(lessons[1].score, 3);
  EXPECT_EQ(lessons[1].sinceLastAnswer, std::chrono::seconds(20));
  // The lesson id alone picks out the lesson to end; the login is empty here.
  board.note({"lesson-of-zoe-0001", true, "", "", 0, 0}, start + std::chrono::seconds(40));
  lessons = board.underWay(start + std::chrono::seconds(40));
  ASSERT_EQ(lessons.size(), 1U);
  EXPECT_EQ(lessons[0].login, "ABE");
  // ABE's lesson never sent an end, but three hours after its last note it is no longer shown.
  EXPECT_TRUE(board.underWay(start + std::chrono::hours(3)).empty());
}

}  // namespace
