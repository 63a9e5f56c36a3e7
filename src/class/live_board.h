#pragma once
// Who is doing the lesson now, as the pages and native lessons tell it: a note at the lesson's start-up, at
// every answer, at each item's end, every few seconds while nothing else is said, at a stop and when the page
// is closed. Each note holds the lesson's whole state, so a server started again knows every open lesson
// within one round of notes. Kept only in memory (the score files stay the record). The board also carries
// the teacher's stops to the lessons (in the answer to their next note) and marks each lesson's file once it
// lands. Every change gives the changed lesson a new version, so the teacher's page is sent only what
// changed.
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "class/live_rules.h"
#include "scorefile/upload_protocol.h"
#include "seams/lesson_progress.h"

namespace manyfold {

// One note as a lesson sends it (JSON): the lesson's id, and either a stop, the page's closing, or the
// lesson's state. A note without a login is a lesson at its sign-in.
struct ProgressNote {
  std::string lesson;
  bool ended = false;   // the lesson stopped
  bool closed = false;  // the page was closed while the lesson was under way
  std::string login;
  std::string section;
  int item = 0;
  long long score = 0;
  int triesOnItem = 0;
  int wrongInRow = 0;
  std::vector<ItemTries> recentItems;  // the item in hand first
  std::vector<RecentAnswer> recentAnswers;
  std::optional<long long> keyAgoMs;       // the last key, this long before the note
  std::optional<long long> sinceStartMs;   // the lesson's start-up, this long before
  std::optional<long long> sinceSignInMs;  // the student's sign-in, this long before
};

struct ReadNote {
  std::optional<ProgressNote> note;
  std::string problem;
};

// The note in a request's body, or why it is not one.
ReadNote readProgressNote(std::string_view body);

// A lesson as the teacher's page shows it.
struct LiveLesson {
  using Clock = std::chrono::system_clock;
  std::string id;       // the lesson's id
  std::string run;      // the page load's or the program start's run id; empty from an older page
  std::string address;  // the machine's
  std::string login;
  std::string section;
  int item = 0;
  long long score = 0;
  int triesOnItem = 0;
  int wrongInRow = 0;
  int wrongOnItem = 0;
  LiveFacts facts;
  LiveJudgement judgement;
  std::optional<Clock::time_point> signedIn;
  std::string savedName;                   // the name its score file took in the class folder, once one came
  std::vector<std::string> otherMachines;  // where the same student is under way at the same time
  unsigned long long version = 0;
};

// What changed since a version the teacher's page has: the lessons changed and those gone, or everything.
struct LiveChanges {
  bool everything = false;  // the page's version is too old to say what went: `lessons` is the whole board
  std::vector<LiveLesson> lessons;
  std::vector<std::string> gone;
  unsigned long long version = 0;
};

class LiveBoard {
 public:
  using Clock = std::chrono::system_clock;

  // A note of run `run` from `address`; true when the answer asks the lesson to stop at once.
  bool note(const ProgressNote& note, const std::string& run, const std::string& address, Clock::time_point now);
  // The teacher's stop of one lesson, or of every lesson under way; how many lessons it reaches.
  int askToStop(const std::string& lesson, Clock::time_point now);
  int askAllToStop(Clock::time_point now);
  // A score file of `login` in `section` from run `run` (or, without one, from `address`) was saved as `name`.
  void fileSaved(const std::string& run, const std::string& address, const std::string& login,
                 const std::string& section, const std::string& name, Clock::time_point now);
  // Judges every lesson again at `now` (idle and silence come with time alone); forgets long-silent ones.
  void refresh(Clock::time_point now);

  // Every lesson in its login's order, as a class list goes (those still signing in last), so that a tile
  // keeps its place and the teacher finds a student where the name says.
  std::vector<LiveLesson> lessons() const;
  LiveChanges changesSince(unsigned long long version) const;
  unsigned long long version() const;

 private:
  unsigned long long oldestKnownVersion() const;
  void changed(LiveLesson& lesson);
  void judge(LiveLesson& lesson, Clock::time_point now);
  using Student = std::pair<std::string, std::string>;  // login, section
  void file(const LiveLesson& lesson);
  void unfile(const LiveLesson& lesson);
  void markTwoMachines(const Student& student, Clock::time_point now);
  void markOtherMachines(LiveLesson& lesson, std::vector<std::string> others, Clock::time_point now);
  void forget(std::map<std::string, LiveLesson>::iterator lesson, Clock::time_point now);
  void keepBounded(Clock::time_point now);

  mutable std::mutex guard_;
  std::map<std::string, LiveLesson> lessons_;  // by id
  // The ids of the lessons under each login, so that a note looks only at its own student's other lessons.
  std::map<Student, std::set<std::string>> byStudent_;
  std::map<std::string, std::string> lessonOfRun_;  // a run's lesson on the board: a page shows one at a time
  std::vector<std::pair<unsigned long long, std::string>> gone_;
  unsigned long long version_ = 0;
  unsigned long long oldestKnownVersion_ = 0;  // changes before it are no longer told one by one
};

}  // namespace manyfold
