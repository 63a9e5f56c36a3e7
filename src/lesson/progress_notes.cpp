// The lesson's progress notes: who has the turn, where they are and their score, passed to the listener a
// front end gave the lesson, if it gave one.
#include "lesson/lesson.h"

namespace manyfold {

void noteLessonStarted(Lesson& lesson) {
  if (lesson.progress != nullptr) lesson.progress->lessonStarted();
}

void noteItemEnded(Lesson& lesson, int item) {
  const Roster& roster = lesson.state.roster;
  const int turn = lesson.state.turnIndex;
  if (lesson.progress == nullptr || turn < 1 || turn > roster.studentCount) return;
  const StudentEntry& student = roster.entry(turn);
  lesson.progress->itemEnded(student.loginName, student.classSection, item, student.score);
}

void noteLessonStopped(Lesson& lesson) {
  if (lesson.progress != nullptr) lesson.progress->lessonStopped();
}

}  // namespace manyfold
