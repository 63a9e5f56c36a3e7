#pragma once
// A lesson interrupted in the browser (the page reloaded, or its tab closed and opened again) goes on where it
// was, instead of at the title as every other start: its closing save's score file, with the speed the page
// kept beside it, gives back the roster, the score, the log lines and the item it stood in. The rest of the
// lesson then writes the file that it would have written without the reload.
#include <string_view>

#include "lesson/lesson.h"
#include "scorefile/score_records.h"
#include "screen/teacher_key.h"

namespace manyfold {

// Whether a closing save now can be resumed: the lesson is at an item of the bank, between its start and its
// stop, with one student signed in and a speed chosen.
bool canResume(const LessonState& state, TeacherKeyState teacherKey);

// Whether `dwellCount` is one that the speed screen can give.
bool isLessonDwellCount(int dwellCount);

// The state of the lesson whose closing save wrote `bytes`, at the speed of `dwellCount`, ready to be entered
// at `Stage::Resume`; or why it cannot be resumed. The summaries are those before the closing save, so the
// lesson's next save adds its group to them as the uninterrupted lesson's would. Only a file that the state
// writes again byte for byte is resumed.
ReadResult<LessonState> resumedLessonState(std::string_view bytes, int dwellCount);

// The resumed lesson's start: the teacher key armed and the screen cleared as start-up would, then the item
// loop at the interrupted item. No caps-lock notice, no title, no sign-in.
Stage resumeLesson(Lesson& lesson);

}  // namespace manyfold
