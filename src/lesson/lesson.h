#pragma once
// The lesson as a chain of stages: start-up, sign-in, the item loop, the stop and the teacher's menu. Each
// stage returns what it hands over to, so the stack never grows however often the teacher restarts; the
// loop that runs them is above both this folder and drill/ (run/run_lesson.h).
#include <optional>
#include <variant>

#include "lesson/accommodations.h"
#include "lesson/lesson_state.h"
#include "lesson/speech_mode.h"
#include "screen/screen_services.h"
#include "seams/error_report.h"
#include "seams/lesson_progress.h"
#include "seams/program_finder.h"
#include "seams/score_folder.h"
#include "seams/wall_clock.h"

namespace manyfold {

// What the program is given to work with: the screen services over a front end, the seams of the score file,
// and the finder of the program menu.
struct Lesson {
  ScreenServices& screen;
  WallClock& clock;
  ScoreFolder& folder;
  ProgramFinder& programs;
  ErrorReport& errors;  // where a failure is also reported, besides the screen
  LessonState state;
  LessonProgress* progress = nullptr;   // told of each answer, item's end and stop, where a front end listens
  SpeechMode speech = SpeechMode::Off;  // the teacher's choice; speech never changes a pause or a score
  // Chosen by the teacher for the machine or the page; a restart keeps them.
  Accommodations accommodations{};
};

// Tells the lesson's listener, if any, that the lesson starts afresh.
void noteLessonStarted(Lesson& lesson);
// Tells the lesson's listener, if any, that the student whose turn it is has ended `item`.
void noteItemEnded(Lesson& lesson, int item);
// Tells the lesson's listener, if any, that the lesson has stopped.
void noteLessonStopped(Lesson& lesson);
// The answers' history for the progress notes: an item begins; its question can be answered from now; the
// key that answers it came now; the answer `given` to `question` was judged `verdict` and counted (the
// listener is told).
void noteItemBegun(Lesson& lesson);
void noteAnswerable(Lesson& lesson);
void noteAnswerGiven(Lesson& lesson);
void noteAnswer(Lesson& lesson, ItemQuestion question, const std::string& given, Verdict verdict);

// `Resume` enters a lesson resumed after a reload at its interrupted item (lesson/resume.h).
enum class Stage { StartUp, SignIn, ItemLoop, StopSequence, TeacherMenu, Resume };

// How the lesson ended: back to the operating system, replaced by the program menu, or by a failure whose
// report is on the error stream (scores that could not be saved, a program menu that cannot be started).
enum class LessonEnd { ReturnToSystem, ProgramMenu, FailureReported };

// What a stage hands over to: the next stage, or the end of the lesson.
using HandOver = std::variant<Stage, LessonEnd>;

inline constexpr const char* kProgramMenuName = "VORNEXA";

// The slow speed's ticks per marker position.
inline constexpr int kSlowDwellCount = 45000;
// Ticks per marker position for the speed typed at the speed screen (1, 2 or 3); nothing for another number.
std::optional<int> dwellCountForSpeed(double speed, SlowestSpeed slowest);

Stage startUp(Lesson& lesson);
Stage signIn(Lesson& lesson);
Stage stopSequence(Lesson& lesson);
HandOver teacherMenu(Lesson& lesson);

}  // namespace manyfold
