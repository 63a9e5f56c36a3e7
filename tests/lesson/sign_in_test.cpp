// Sign-in: the login name and the class section with their refusals, the instructions that only "C"
// leaves, and the speed that sets the marker's dwell. Every run signs in from the start of the program.
#include <gtest/gtest.h>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"

namespace manyfold {
namespace {

using script::SeenScreen;

// Set by the tests that go past the speed screen, where the lesson runs on without further input.
// Those that end at a prompt waiting for a key do without it.
constexpr Ticks kShortIdle = 200'000;  // the marker walks on once the script has ended

// Both screens are captured at the moment their prompt stands, because the next line typed
// replaces them; the checks follow after the run.
TEST(SignIn, ThePromptsStandAtTheirOwnColumnsOnClearedScreens) {
  ScriptedLesson run;
  SeenScreen login, section;
  script::startProgram(run.device);
  run.device.when(script::capture(showsAt(12, 1, "FOR EXAMPLE"), login)).type("ANNA\r");
  run.device.when(script::capture(showsAt(11, 1, "(OPA"), section)).type("OPA\r");
  run.run();

  // The login prompt begins in column 2 and the class section prompt in column 1. row compares the
  // full 40 columns with their blanks, while textAt leaves trailing blanks out.
  EXPECT_EQ(login.row(10), " WRITE YOUR LOGIN NAME, PLEASE.         ");
  EXPECT_EQ(login.textAt(11, 1), "");
  EXPECT_EQ(login.row(12), "FOR EXAMPLE: BRENAX.03                  ");
  EXPECT_EQ(login.textAt(13, 1), "?");
  EXPECT_EQ(login.textAt(1, 1), "") << "the title is gone";

  EXPECT_EQ(section.row(10), "WRITE YOUR CLASS SECTION, PLEASE        ");
  EXPECT_EQ(section.textAt(11, 1), "(OPA, OPB ...)");
  EXPECT_EQ(section.textAt(12, 1), "?");
  // The login screen had its "?" in row 13, so an empty row here shows that the screen was cleared
  // between the two questions.
  EXPECT_EQ(section.textAt(13, 1), "");
}

// The second wait is for the same prompt as the first, so the name ANNA can be stored only if the
// lesson asked again.
TEST(SignIn, AnEmptyLoginNameRingsTheBellAndAsksAgain) {
  ScriptedLesson run;
  SeenScreen again;
  script::startProgram(run.device);
  script::typeLoginName(run.device, "");
  run.device.when(script::capture(showsAt(12, 1, "FOR EXAMPLE"), again)).type("ANNA\r");
  run.run();

  EXPECT_EQ(run.device.bellCount(), 1);
  EXPECT_EQ(run.state().roster.entry(1).loginName, "ANNA");
  EXPECT_EQ(again.textAt(10, 2), "WRITE YOUR LOGIN NAME, PLEASE.");
  EXPECT_EQ(again.textAt(13, 1), "?");
  EXPECT_EQ(again.textAt(14, 1), "") << "the refused line was cleared away";
}

// Nine typed characters lose their last one, eight stay whole and leading blanks are dropped. The
// cut follows the storing of the line: the last test in this file stops in between and finds all
// nine characters.
TEST(SignIn, ALoginNameKeepsItsFirstEightCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"BRENAX.03", "BRENAX.0"}, {"ABCDEFGH", "ABCDEFGH"}, {"ABCDEFGHIJKLMNOP", "ABCDEFGH"}, {"A", "A"}, {"  BO", "BO"},
  };
  for (const auto& [typed, stored] : cases) {
    ScriptedLesson run;
    run.device.setIdleLimit(kShortIdle);
    script::startProgram(run.device);
    run.device.when(showsAt(12, 1, "FOR EXAMPLE: BRENAX.03 ")).typeKeyByKey(std::string(typed) + "\r");
    script::typeClassSection(run.device, "OPA");
    script::continueFromInstructions(run.device);
    script::typeSpeed(run.device, "2");
    run.run();
    EXPECT_EQ(run.state().roster.entry(1).loginName, stored) << typed;
    EXPECT_EQ(run.state().roster.studentCount, 1) << typed;
    // A long name is shortened silently; the bell belongs to the empty one.
    EXPECT_EQ(run.device.bellCount(), 0) << typed;
  }
}

// The match is exact: small letters, a blank before the end of the line as in "OPA ", and a longer
// text around a listed name are all refused. OPB is typed afterwards, so finding it stored proves
// that the first line was not taken.
TEST(SignIn, OnlyTheSixListedSectionsAreTakenAndOthersAreAskedAgainWithoutABell) {
  const char* refused[] = {"", "opa", "Opa", "OPG", "OP", "OPA ", "XOPA", "OPAB", "O P A"};
  for (const char* typed : refused) {
    ScriptedLesson run;
    SeenScreen again;
    script::startProgram(run.device);
    script::typeLoginName(run.device, "ANNA");
    script::typeClassSection(run.device, typed);
    run.device.when(script::capture(showsAt(11, 1, "(OPA"), again)).type("OPB\r");
    run.run();
    EXPECT_EQ(run.state().roster.entry(1).classSection, "OPB") << '"' << typed << '"';
    EXPECT_EQ(run.device.bellCount(), 0) << '"' << typed << '"';
    // The row holds the question mark alone, so the refused text is no longer behind it.
    EXPECT_EQ(again.textAt(12, 1), "?") << '"' << typed << "\" asked again on a cleared screen";
  }
  for (const char* listed : {"OPA", "OPB", "OPC", "OPD", "OPE", "OPF"}) {
    ScriptedLesson run;
    script::startProgram(run.device);
    script::typeLoginName(run.device, "ANNA");
    script::typeClassSection(run.device, listed);
    run.run();
    EXPECT_EQ(run.state().roster.entry(1).classSection, listed);
    // A listed section leads straight to the instructions, where the run ends waiting for its key.
    EXPECT_EQ(run.textAt(21, 2), "PRESS C TO CONTINUE.") << listed;
  }
}

// Three wrong keys, one of them an extended key, come before the "C". Each waits for the same
// prompt, so the script reaches the speed only if the instructions outlast them.
TEST(SignIn, TheInstructionsWrapAtTheirBlanksAndOnlyUpperCaseCGoesOn) {
  ScriptedLesson run;
  SeenScreen instructions;
  script::startProgram(run.device);
  script::typeLoginName(run.device, "BRENAX.03");
  script::typeClassSection(run.device, "OPC");
  run.device.when(script::capture(shows("PRESS C TO CONTINUE."), instructions)).type("c");
  run.device.when("PRESS C TO CONTINUE.").type("x");
  run.device.when("PRESS C TO CONTINUE.").press(extendedKey(scan::kF1));
  run.device.when("PRESS C TO CONTINUE.").type("C");
  script::typeSpeed(run.device, "3");
  run.device.setIdleLimit(kShortIdle);
  run.run();

  EXPECT_EQ(instructions.textAt(1, 1), "BRENAX.0");
  EXPECT_EQ(instructions.textAt(2, 1), "");
  EXPECT_EQ(instructions.textAt(5, 1), "IN THIS LESSON LOOK AT THE WORD.");
  EXPECT_EQ(instructions.textAt(7, 1), "CHOOSE THE CORRECT PLURAL SPELLING.");
  // This line has 37 characters, and " OF" would end exactly in column 40, yet the word goes to
  // the next row.
  EXPECT_EQ(instructions.row(9), "THEN CHOOSE THE CORRECT PRONUNCIATION   ");
  EXPECT_EQ(instructions.textAt(10, 1), "OF THE PLURAL.");
  EXPECT_EQ(instructions.row(12), "WRITE THE CORRECT WORD TO COMPLETE THE  ");
  EXPECT_EQ(instructions.textAt(13, 1), "SENTENCE.");
  EXPECT_EQ(instructions.row(21), " PRESS C TO CONTINUE.                   ");
  EXPECT_EQ(run.state().dwellCount, 20000) << "the speed screen came after the \"C\"";
}

// The extra-slow accommodation makes the slow speed twice as slow and leaves the others and the screen alone.
TEST(SignIn, TheSpeedSetsTheDwellCount) {
  struct Case {
    const char* typed;
    SlowestSpeed slowest;
    int dwellCount;
  };
  // Extra slow doubles 45000 to 90000 for choice 1; choices 2 and 3 give 25000 and 20000 under
  // either setting. A blank before the digit does no harm.
  const Case cases[] = {{"1", SlowestSpeed::Slow, 45000},      {"2", SlowestSpeed::Slow, 25000},
                        {"3", SlowestSpeed::Slow, 20000},      {" 2", SlowestSpeed::Slow, 25000},
                        {"1", SlowestSpeed::ExtraSlow, 90000}, {"2", SlowestSpeed::ExtraSlow, 25000},
                        {"3", SlowestSpeed::ExtraSlow, 20000}};
  for (const Case& c : cases) {
    ScriptedLesson run;
    // Set before the run, since the dwell count is worked out when the speed is typed.
    run.lesson.accommodations.slowest = c.slowest;
    run.device.setIdleLimit(kShortIdle);
    script::startProgram(run.device);
    SeenScreen speedScreen;
    script::typeLoginName(run.device, "ANNA");
    script::typeClassSection(run.device, "OPA");
    script::continueFromInstructions(run.device);
    run.device.when(script::capture(showsAt(7, 1, "3. FAST"), speedScreen)).type(std::string(c.typed) + "\r");
    run.run();
    EXPECT_EQ(run.state().dwellCount, c.dwellCount) << c.typed;
    EXPECT_EQ(run.state().itemLog.line(1), script::logSeed(1)) << c.typed << ": the lesson began";
    // Joins the three choices into one text, so a single comparison covers them under both
    // settings.
    EXPECT_EQ(speedScreen.textAt(3, 1) + speedScreen.textAt(5, 1) + speedScreen.textAt(7, 1), "1. SLOW2. MEDIUM3. FAST")
        << "the speed screen stays as it is";
  }
}

// Numbers outside 1 to 3, fractions between them, words and an empty line are refused alike. The
// "1" typed on the redrawn screen then gives 45000, which none of the refused entries would
// explain.
TEST(SignIn, AnyOtherSpeedRedrawsTheSpeedScreen) {
  for (const char* typed : {"0", "4", "2.5", "1.5", "-1", "SLOW", "", "10"}) {
    ScriptedLesson run;
    SeenScreen redrawn;
    run.device.setIdleLimit(kShortIdle);
    script::startProgram(run.device);
    script::signInAs(run.device, "ANNA", "OPA", typed);
    run.device.when(script::capture(showsAt(7, 1, "3. FAST"), redrawn)).type("1\r");
    run.run();
    EXPECT_EQ(run.state().dwellCount, 45000) << '"' << typed << '"';
    EXPECT_EQ(redrawn.row(1), "PLEASE CHOOSE YOUR SPEED:               ") << typed;
    EXPECT_EQ(redrawn.textAt(3, 1), "1. SLOW") << typed;
    EXPECT_EQ(redrawn.textAt(5, 1), "2. MEDIUM") << typed;
    EXPECT_EQ(redrawn.textAt(7, 1), "3. FAST") << typed;
    // The "?" stands alone in row 8 and row 9 is empty, so nothing of the refused entry is left.
    EXPECT_EQ(redrawn.textAt(8, 1), "?") << typed;
    EXPECT_EQ(redrawn.textAt(9, 1), "") << typed;
  }
}

// A teacher key pressed while a line is typed is served once the line is stored, before it is tested.
TEST(SignIn, ATeacherKeyWhileTypingStopsWithTheLineStoredUntested) {
  struct Case {
    const char* name;
    const char* loginName;
    const char* classSection;  // null: the stop comes while the login name is typed
    const char* storedName;
    const char* storedSection;
  };
  // Each line would be cut or refused if it were tested: the long name stays at nine characters
  // and "opa" stays stored although it is not listed.
  const Case cases[] = {
      {"a long login name", "BRENAX.03", nullptr, "BRENAX.03", ""},
      {"an empty login name", "", nullptr, "", ""},
      {"an unlisted class section", "ANNA", "opa", "ANNA", "opa"},
      {"an empty class section", "ANNA", "", "ANNA", ""},
  };
  for (const Case& c : cases) {
    ScriptedLesson run;
    script::startProgram(run.device);
    // Without a class section the stop falls in the login name; otherwise the name is entered
    // normally and the stop falls in the section.
    const bool stopAtName = c.classSection == nullptr;
    const std::string typed = stopAtName ? c.loginName : c.classSection;
    if (stopAtName) {
      run.device.when(showsAt(12, 1, "FOR EXAMPLE")).type(typed);
    } else {
      script::typeLoginName(run.device, c.loginName);
      run.device.when(showsAt(11, 1, "(OPA")).type(typed);
    }
    // The key follows the typed text with no new wait, so it arrives while the line is still open;
    // the Return then ends the line and lets the stop be served.
    run.device.teacherKey().type("\r");
    run.run();
    EXPECT_EQ(run.state().roster.entry(1).loginName, c.storedName) << c.name;
    EXPECT_EQ(run.state().roster.entry(1).classSection, c.storedSection) << c.name;
    // An empty login name normally rings the bell, so silence here shows that the test of the line
    // was not reached.
    EXPECT_EQ(run.device.bellCount(), 0) << c.name;
    // The dwell count is still 0 because the speed screen was not reached, and the blocked teacher
    // key shows that the stop is under way.
    EXPECT_EQ(run.state().dwellCount, 0) << c.name;
    EXPECT_EQ(run.screen.teacherKeyState(), TeacherKeyState::Blocked) << c.name;
  }
}

}  // namespace
}  // namespace manyfold
