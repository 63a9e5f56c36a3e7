// The stop at once (the page's Teacher button held): at every typing prompt it ends the line as the student's
// ENTER would and stops, leaving what F10 and then ENTER leave (the same records, the same score file, the
// same stop); anywhere else it is F10; where the teacher key is blocked it changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"

namespace manyfold {
namespace {

using script::Question;

constexpr Ticks kShortIdle = 200'000;  // the marker walks on once the script has ended

struct Prompt {
  const char* name;
  std::function<void(ScriptedDevice&)> reach;  // up to the prompt, with something typed into its line
};

// Every typing prompt of a lesson, each with a part of a line typed.
const Prompt kTypingPrompts[] = {
    {"the login name",
     [](ScriptedDevice& d) {
       script::startProgram(d);
       d.when(showsAt(12, 1, "FOR EXAMPLE")).type("BRENAX.03");
     }},
    {"the class section",
     [](ScriptedDevice& d) {
       script::startProgram(d);
       script::typeLoginName(d, "ANNA");
       d.when(showsAt(11, 1, "(OPA")).type("OP");
     }},
    {"the speed",
     [](ScriptedDevice& d) {
       script::startProgram(d);
       script::typeLoginName(d, "ANNA");
       script::typeClassSection(d, "OPC");
       script::continueFromInstructions(d);
       d.when(showsAt(7, 1, "3. FAST")).type("2");
     }},
    {"the sentence",
     [](ScriptedDevice& d) {
       script::beginLesson(d);
       const NounItem item = script::lessonItem(1);
       script::chooseOnMarker(d, Question::Spelling, item.spellingCode);
       script::chooseOnMarker(d, Question::Pronunciation, item.soundCode);
       d.when(script::sentencePrompt()).type(item.answer);  // the whole answer, not yet ended
     }},
    {"the hint",
     [](ScriptedDevice& d) {
       script::beginLesson(d);
       const NounItem item = script::lessonItem(1);
       script::chooseOnMarker(d, Question::Spelling, item.spellingCode);
       script::chooseOnMarker(d, Question::Pronunciation, item.soundCode);
       script::typeSentenceAnswer(d, "BEACH");
       d.when("PRESS RETURN/ENTER TO CONTINUE").type("12");
     }},
    {"the completed sentence's ENTER",
     [](ScriptedDevice& d) {
       script::beginLesson(d);
       const NounItem item = script::lessonItem(1);
       script::chooseOnMarker(d, Question::Spelling, item.spellingCode);
       script::chooseOnMarker(d, Question::Pronunciation, item.soundCode);
       script::typeSentenceAnswer(d, item.answer);
       d.when(showsAt(20, 1, "PRESS <ENTER> PLEASE.")).type("X");
     }},
};

// Everything a stop leaves behind that a teacher could see.
struct Outcome {
  std::map<std::string, std::string> files;
  std::string screen;
  Roster roster;
  std::string firstLogLine;
  TeacherKeyState keyState = TeacherKeyState::Cleared;
};

Outcome runToStop(const std::function<void(ScriptedDevice&)>& script) {
  ScriptedLesson run;
  run.device.setIdleLimit(kShortIdle);
  script(run.device);
  run.run();  // the script ends before the stop, and the run at the teacher's menu
  return {run.folder.files, screenText(run.screen.screen()), run.state().roster, run.state().itemLog.line(1),
          run.screen.teacherKeyState()};
}

void expectSame(const Outcome& atOnce, const Outcome& withEnter, const std::string& name) {
  EXPECT_EQ(atOnce.files, withEnter.files) << name;
  EXPECT_EQ(atOnce.screen, withEnter.screen) << name;
  EXPECT_EQ(atOnce.roster.studentCount, withEnter.roster.studentCount) << name;
  EXPECT_EQ(atOnce.roster.entry(1).loginName, withEnter.roster.entry(1).loginName) << name;
  EXPECT_EQ(atOnce.roster.entry(1).classSection, withEnter.roster.entry(1).classSection) << name;
  EXPECT_EQ(atOnce.roster.entry(1).score, withEnter.roster.entry(1).score) << name;
  EXPECT_EQ(atOnce.firstLogLine, withEnter.firstLogLine) << name;
  EXPECT_EQ(atOnce.keyState, TeacherKeyState::Blocked) << name;
}

TEST(StopAtOnce, AtATypingPromptEndsTheLineAndStopsAsF10ThenEnterDoes) {
  for (const Prompt& prompt : kTypingPrompts) {
    const Outcome atOnce = runToStop([&](ScriptedDevice& d) {
      prompt.reach(d);
      d.stopAtOnce();
    });
    const Outcome withEnter = runToStop([&](ScriptedDevice& d) {
      prompt.reach(d);
      d.teacherKey().type("\r");
    });
    ASSERT_FALSE(atOnce.files.empty()) << prompt.name << ": no stop, no score file";
    expectSame(atOnce, withEnter, prompt.name);
  }
}

// What the line held goes where ENTER sends it: into the roster at sign-in; nowhere in the log at the
// sentence, whose typed line is neither logged nor judged when a stop comes with its ENTER.
TEST(StopAtOnce, TheEndedLineIsStoredOrDroppedAsAnEnterWouldLeaveIt) {
  const Outcome atLogin = runToStop([](ScriptedDevice& d) {
    kTypingPrompts[0].reach(d);
    d.stopAtOnce();
  });
  EXPECT_EQ(atLogin.roster.entry(1).loginName, "BRENAX.03") << "stored as typed, not yet cut";

  const Outcome atSentence = runToStop([](ScriptedDevice& d) {
    kTypingPrompts[3].reach(d);
    d.stopAtOnce();
  });
  const NounItem item = script::lessonItem(1);
  EXPECT_EQ(atSentence.firstLogLine,
            script::logSeed(1) + numberText(item.spellingCode) + " RIGHT//" + numberText(item.soundCode) + " RIGHT//");
  EXPECT_EQ(atSentence.roster.entry(1).score, 2) << "the typed answer is not judged";
}

// Elsewhere it is the teacher key: the same stop as F10 at the same moment.
TEST(StopAtOnce, AwayFromATypingPromptIsTheTeacherKey) {
  const Prompt elsewhere[] = {
      {"the title", [](ScriptedDevice& d) { d.when("CAPS LOCK").type("X").when("PRESS S TO START"); }},
      {"the instructions",
       [](ScriptedDevice& d) {
         script::startProgram(d);
         script::typeLoginName(d, "ANNA");
         script::typeClassSection(d, "OPC");
         d.when("PRESS C TO CONTINUE.");
       }},
      {"the marker",
       [](ScriptedDevice& d) {
         script::beginLesson(d);
         d.when(script::markerOn(Question::Spelling, 2));
       }},
      {"the score panel",
       [](ScriptedDevice& d) {
         script::beginLesson(d);
         const NounItem item = script::lessonItem(1);
         script::chooseOnMarker(d, Question::Spelling, item.spellingCode);
         script::chooseOnMarker(d, Question::Pronunciation, item.soundCode);
         script::typeSentenceAnswer(d, item.answer);
         script::closeSentence(d);
         d.when(showsAt(21, 1, "PRESS ANY KEY TO CONTINUE."));
       }},
  };
  for (const Prompt& place : elsewhere) {
    const Outcome atOnce = runToStop([&](ScriptedDevice& d) {
      place.reach(d);
      d.stopAtOnce();
    });
    const Outcome teacherKey = runToStop([&](ScriptedDevice& d) {
      place.reach(d);
      d.teacherKey();
    });
    ASSERT_FALSE(atOnce.files.empty()) << place.name << ": no stop, no score file";
    expectSame(atOnce, teacherKey, place.name);
  }
}

// At the teacher's menu the key is blocked: the menu's line is not ended, and nothing is saved again.
TEST(StopAtOnce, AtTheTeachersMenuLeavesItsLineAlone) {
  ScriptedLesson run;
  run.device.setIdleLimit(kShortIdle);
  run.device.when("CAPS LOCK").type("X").when("PRESS S TO START").teacherKey();
  run.device.when(showsAt(21, 1, "YOUR CHOICE: ? ")).type("4").stopAtOnce();
  run.run();
  EXPECT_EQ(run.textAt(21, 1), "YOUR CHOICE: ? 4") << "the line is still being typed";
  EXPECT_EQ(run.folder.files.size(), 1u);
}

// The front end hears when the lesson begins and stops reading typed keys, whichever way it stops.
TEST(StopAtOnce, TheFrontEndIsToldWhileTypedKeysAreRead) {
  ScriptedLesson run;
  run.device.setIdleLimit(kShortIdle);
  script::startProgram(run.device);
  script::typeLoginName(run.device, "ANNA");
  run.device.when(showsAt(11, 1, "(OPA")).type("OP").stopAtOnce();
  run.run();
  // The title's "S", the login name, the class section (ended by the stop) and the teacher's menu, whose line
  // the end of the script abandons; not the caps-lock notice's "any key".
  EXPECT_EQ(run.device.typingInputs(), (std::vector<bool>{true, false, true, false, true, false, true, false}));
}

}  // namespace
}  // namespace manyfold
