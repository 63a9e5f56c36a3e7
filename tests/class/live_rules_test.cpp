// The live view's rules: each state's facts, the ones just short of it, and which state holds when several do.
// Struggling and guessing by the answers given are the report's thresholds (report/help_rules.h).
#include "class/live_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"
#include "report/help_rules.h"
#include "scorefile/read_score_file.h"

namespace {

using manyfold::LiveFacts;
using manyfold::LiveState;
using manyfold::RecentAnswer;
using namespace std::chrono_literals;

// judgeLesson is given the present time as an argument, so every time here is an offset from this
// fixed point and no case depends on the real clock.
const LiveFacts::Clock::time_point kStart{std::chrono::hours(1000)};

// A student signed in, at item 4, answering at a reading pace, keys a moment ago.
LiveFacts working() {
  // The cases start from these facts and change a few of them, so these must themselves be judged
  // Working. Otherwise a case could get its state from something it did not set.
  LiveFacts facts;
  facts.signedIn = true;
  facts.item = 4;
  // The newest item comes first. Each row is the item, its new wrong tries, those given again, and
  // all of them; {4, 1, 3, 4} is one new wrong answer repeated three times.
  facts.recentItems = {{4, 0, 0, 0}, {3, 1, 0, 1}, {2, 0, 0, 0}, {1, 0, 0, 0}};
  // Each answer is its time in milliseconds and whether it was right.
  facts.recentAnswers = std::vector<RecentAnswer>(8, {2500, true});
  facts.started = kStart;
  facts.lastKey = kStart + 5min;
  facts.lastHeard = kStart + 5min;
  return facts;
}

// Builds answers on either side of the one-second line, 300 ms and 3000 ms. For example (5, 1, 0,
// 2) gives 8 answers, 5 wrong and 6 fast, as the reason in its case says. The counts must not be
// negative, as the cast would turn them into huge sizes.
std::vector<RecentAnswer> answers(int fastWrong, int fastRight, int slowWrong, int slowRight) {
  std::vector<RecentAnswer> made;
  made.insert(made.end(), static_cast<std::size_t>(fastWrong), {300, false});
  made.insert(made.end(), static_cast<std::size_t>(fastRight), {300, true});
  made.insert(made.end(), static_cast<std::size_t>(slowWrong), {3000, false});
  made.insert(made.end(), static_cast<std::size_t>(slowRight), {3000, true});
  return made;
}

// Cases come in pairs around a limit, so moving a threshold by one breaks one of them. The later
// cases make two states hold at once to fix which one wins.
TEST(LiveRulesTest, EachStateHoldsForItsFactsAndNotJustShortOfThem) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(LiveFacts&);
    LiveState state;
    const char* reason;
  };
  // Two seconds after the last key and note of working(). The idle limit is thus met by a key at 4
  // min 2 s, exactly 60 s ago, and just missed by one at 4 min 3 s.
  const auto now = kStart + 5min + 2s;
  const Case cases[] = {
      {"working", [](LiveFacts&) {}, LiveState::Working, ""},
      {"not signed in yet", [](LiveFacts& f) { f.signedIn = false; }, LiveState::SigningIn, ""},
      {"six new wrong tries at the item",
       [](LiveFacts& f) {
         f.recentItems[0] = {4, 6, 0, 6};
       },
       LiveState::Struggling, "6 wrong tries at item 4"},
      {"five new wrong tries at the item",
       [](LiveFacts& f) {
         f.recentItems[0] = {4, 5, 0, 5};
       },
       LiveState::Working, ""},
      {"three new wrong tries at each of three items in a row",
       [](LiveFacts& f) {
         // The reason adds up the three items, 3 + 3 + 4 = 10. The item now under way has no wrong
         // tries, so the row of hard items need not include it.
         f.recentItems = {{4, 0, 0, 0}, {3, 3, 0, 3}, {2, 3, 0, 3}, {1, 4, 0, 4}};
       },
       LiveState::Struggling, "10 wrong tries at items 1 to 3"},
      {"at two items in a row",
       [](LiveFacts& f) {
         // Two items with three tries each are one short of the row needed, and item 1 is no
         // longer in the list.
         f.recentItems = {{4, 0, 0, 0}, {3, 3, 0, 3}, {2, 3, 0, 3}};
       },
       LiveState::Working, ""},
      {"the same wrong answer three times",
       [](LiveFacts& f) {
         // Three repeats of one wrong answer, with a single new one, so this cannot be reached
         // through the six new tries that make Struggling.
         f.recentItems[0] = {4, 1, 3, 4};
       },
       LiveState::Guessing, "the same wrong answer again 3 times at item 4"},
      {"the same wrong answer twice",
       [](LiveFacts& f) {
         f.recentItems[0] = {4, 1, 2, 3};
       },
       LiveState::Working, ""},
      {"a guess three items ago is not now",
       [](LiveFacts& f) {
         // Five repeats would be enough at the current item, but this row is item 2 while the
         // student is at item 4.
         f.recentItems[2] = {2, 1, 5, 6};
       },
       LiveState::Working, ""},
      {"fast and mostly wrong", [](LiveFacts& f) { f.recentAnswers = answers(5, 1, 0, 2); }, LiveState::Guessing,
       "5 of the last 8 answers wrong, 6 in under 1 s"},
      {"fast but mostly right", [](LiveFacts& f) { f.recentAnswers = answers(2, 6, 0, 0); }, LiveState::Working, ""},
      {"wrong but slow", [](LiveFacts& f) { f.recentAnswers = answers(2, 0, 6, 0); }, LiveState::Working, ""},
      {"too few answers to tell", [](LiveFacts& f) { f.recentAnswers = answers(5, 0, 0, 0); }, LiveState::Working, ""},
      {"no key for a minute", [](LiveFacts& f) { f.lastKey = kStart + 4min + 2s; }, LiveState::Idle, "no key for 60 s"},
      {"no key for 59 s", [](LiveFacts& f) { f.lastKey = kStart + 4min + 3s; }, LiveState::Working, ""},
      {"no key since the start", [](LiveFacts& f) { f.lastKey.reset(); }, LiveState::Idle, "no key for 5 min"},
      {"the page closed", [](LiveFacts& f) { f.closed = true; }, LiveState::Left, "its page was closed without a stop"},
      {"nothing heard for 20 s", [](LiveFacts& f) { f.lastHeard = kStart + 4min + 42s; }, LiveState::Left,
       "nothing heard from it for 20 s"},
      {"asked to stop", [](LiveFacts& f) { f.stopAsked = kStart + 5min; }, LiveState::Stopping, ""},
      {"stopped", [](LiveFacts& f) { f.stopped = kStart + 5min; }, LiveState::Stopped, ""},
      {"stopped, then its file",
       [](LiveFacts& f) {
         f.stopped = kStart + 5min;
         // Saved must be later than the stop to count as the file of that stop; the next case
         // turns the two times round and stays Stopped.
         f.saved = kStart + 5min + 1s;
       },
       LiveState::Saved, ""},
      {"a file, then a stop not yet saved",
       [](LiveFacts& f) {
         f.saved = kStart + 4min;
         f.stopped = kStart + 5min;
       },
       LiveState::Stopped, ""},
      {"guessing outweighs struggling",
       [](LiveFacts& f) {
         f.recentAnswers = answers(8, 0, 0, 0);
         // Six new wrong tries alone would be Struggling, as shown above, so this case has both
         // states to choose from.
         f.recentItems[0] = {4, 6, 0, 6};
       },
       LiveState::Guessing, "8 of the last 8 answers wrong, 8 in under 1 s"},
      {"idle outweighs struggling",
       [](LiveFacts& f) {
         f.recentItems[0] = {4, 7, 0, 7};
         // The last key is 5 min 2 s ago and the reason says 5 min: longer times are told in whole
         // minutes, rounded down, while 60 s is still told in seconds.
         f.lastKey = kStart;
       },
       LiveState::Idle, "no key for 5 min"},
      {"a page gone silent while asked to stop has left",
       [](LiveFacts& f) {
         // A request to stop alone gives Stopping, but a page not heard from cannot be shown as
         // about to obey it.
         f.stopAsked = kStart;
         f.lastHeard = kStart;
       },
       LiveState::Left, "nothing heard from it for 5 min"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so one case's changes do not reach the next.
    LiveFacts facts = working();
    c.change(facts);
    const manyfold::LiveJudgement judged = manyfold::judgeLesson(facts, now);
    // The names are compared so that a failure prints words and not bare enum numbers.
    EXPECT_EQ(manyfold::liveStateName(judged.state), manyfold::liveStateName(c.state)) << c.name;
    EXPECT_EQ(judged.reason, c.reason) << c.name;
  }
}

// The lesson counts an item's wrong tries for its notes as the report counts them from the score file it
// saves: the same new ones, ones given again and all of them, over every question of the item.
class LastAnswer : public manyfold::LessonProgress {
 public:
  // Replaced at each answer, so after the run it holds the note of the last answer, which covers
  // the whole item.
  manyfold::AnswerNote note;
  void lessonStarted() override {}
  void itemEnded(const std::string& /*loginName*/, const std::string& /*classSection*/, int /*item*/,
                 long long /*score*/) override {}
  void answered(const manyfold::AnswerNote& given) override { note = given; }
  void lessonStopped() override {}
};

// Plays one item with repeated wrong answers, then counts them twice: by the lesson in its last
// note, and by WrongTryCounter from the score file that same lesson saved. The two counts must
// agree, so a change to either way of counting shows up here.
TEST(LiveRulesTest, TheLessonCountsAnItemsWrongTriesAsTheReportDoes) {
  namespace script = manyfold::script;
  using script::Question;
  const manyfold::NounItem item = script::lessonItem(1);
  // For a right answer from 1 to 4, nth of 1 to 3 gives the three others in turn: right 3 gives 4,
  // 1 and 2. An nth of 4 would come back to the right one.
  const auto wrong = [](int right, int nth) { return (right + nth - 1) % 4 + 1; };  // never `right`
  manyfold::ScriptedLesson run;
  LastAnswer last;
  // Set before the run, so that the lesson reports its answers from the first one on.
  run.lesson.progress = &last;
  script::beginLesson(run.device);
  // Choice 1 comes three times, so this question has three different wrong answers and two
  // repeats.
  for (const int nth : {1, 2, 1, 3, 1})
    script::chooseOnMarker(run.device, Question::Spelling, wrong(item.spellingCode, nth));
  script::chooseOnMarker(run.device, Question::Spelling, item.spellingCode);
  for (const int nth : {2, 3, 2})
    script::chooseOnMarker(run.device, Question::Pronunciation, wrong(item.soundCode, nth));
  script::chooseOnMarker(run.device, Question::Pronunciation, item.soundCode);
  // No right sentence is given, so the item is still open when the teacher's key ends the lesson;
  // its tries must be counted all the same.
  for (const char* typed : {"NOT IT", "NOT IT", "NOR THIS", "NOT IT"}) {
    script::typeSentenceAnswer(run.device, typed);
    script::continueFromHint(run.device);
  }
  run.device.when(script::sentencePrompt()).teacherKey().type("\r");  // F10 at a typing prompt waits for ENTER
  run.run();

  // With exactly one file, begin() below is sure to be this lesson's.
  ASSERT_EQ(run.folder.files.size(), 1U);
  const auto read = manyfold::parseScoreFile(run.folder.files.begin()->second, run.lesson.state.bank);
  ASSERT_TRUE(read.value) << read.problem;
  ASSERT_FALSE(read.value->items.empty());
  const manyfold::ItemRecord& record = read.value->items.front();
  // All three questions go through one counter, right answers included, with the verdict telling
  // it which were wrong. Choices are passed as text so that they take the same path as typed
  // sentences.
  manyfold::WrongTryCounter counter(record.slot);
  for (const manyfold::ChoiceAttempt& attempt : record.spelling) {
    counter.answer(manyfold::ItemQuestion::Spelling, std::to_string(attempt.choice), *attempt.verdict);
  }
  for (const manyfold::ChoiceAttempt& attempt : record.pronunciation) {
    counter.answer(manyfold::ItemQuestion::Pronunciation, std::to_string(attempt.choice), *attempt.verdict);
  }
  for (const manyfold::TypedAttempt& attempt : record.typed) {
    counter.answer(manyfold::ItemQuestion::Sentence, attempt.typed, *attempt.verdict);
  }
  const manyfold::ItemWrongTries& counted = counter.tries();
  // If the script gave no repeats, both sides could agree on zero and the comparison below would
  // prove little.
  ASSERT_GE(counted.repeatedAtOneQuestion, 2) << "the lesson was meant to give answers again";
  ASSERT_FALSE(last.note.recentItems.empty());
  const manyfold::ItemTries& noted = last.note.recentItems.front();
  EXPECT_EQ(noted.item, counted.slot);
  EXPECT_EQ(noted.fresh, counted.fresh);
  EXPECT_EQ(noted.repeated, counted.repeatedAtOneQuestion);
  EXPECT_EQ(noted.all, counted.all);
}

}  // namespace
