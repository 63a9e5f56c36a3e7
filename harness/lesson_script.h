#pragma once
// Steps of a person at the keyboard, for scripts of whole lessons: start the program, sign in, stop the
// marker on a choice, type a sentence answer, answer whole items right. Each step waits for the screen that
// asks for it, so a script reads as the lesson goes.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bank/item_bank.h"
#include "frontends/scripted/scripted_device.h"
#include "screen/number_text.h"

namespace manyfold::script {

enum class Question { Spelling, Pronunciation };

inline constexpr const char* kSpellingLegend = "  ES        S          IES       OTHER";
inline constexpr const char* kSoundLegend = "   S         Z          EZ       OTHER";
// The helpers sign in with the example name; the roster keeps its first eight characters, "BRENAX.0".
inline constexpr const char* kDefaultName = "BRENAX.03";

// An item of the bank as the lesson loads it.
inline NounItem lessonItem(int slot) {
  ItemBank bank;
  loadItemBank(bank);
  return bank.slot(slot);
}

// Both conditions at once.
inline ScreenCondition allOf(ScreenCondition first, ScreenCondition second) {
  return [first = std::move(first), second = std::move(second)](const VirtualScreen& screen) {
    return first(screen) && second(screen);
  };
}

// A question's screen (told by its legend) with the marker on `choice`.
inline ScreenCondition markerOn(Question question, int choice) {
  const std::string legend = question == Question::Spelling ? kSpellingLegend : kSoundLegend;
  return allOf(showsAt(20, 1, legend), showsAt(19, 10 * choice - 8, "XXXXX"));
}

// The sentence question waiting for its answer, nothing typed yet.
inline ScreenCondition sentencePrompt() {
  return allOf(showsAt(21, 1, "  AND COMPLETE THE SENTENCE."), showsAt(22, 1, "? " + std::string(38, ' ')));
}

// The whole screen as text, as screenText gives it: the given rows, every other row blank.
inline std::string screenWith(const std::map<int, std::string>& rows) {
  std::string text;
  for (int row = 1; row <= kTextRows; ++row) {
    const std::string shown = rows.contains(row) ? rows.at(row) : "";
    text += shown + std::string(kTextColumns - shown.size(), ' ') + "\n";
  }
  return text;
}

// The text rows of a screen as a step saw it.
struct SeenScreen {
  std::vector<std::string> rows;

  bool seen() const { return !rows.empty(); }
  std::string row(int number) const {
    return seen() ? rows.at(static_cast<std::size_t>(number - 1)) : std::string(kTextColumns, ' ');
  }
  // The text of a row from a column on, with the trailing blanks removed.
  std::string textAt(int number, int column) const { return textFrom(row(number), column); }
  // The whole screen as screenText gives it.
  std::string text() const {
    std::string all;
    for (const std::string& shown : rows) all += shown + "\n";
    return all;
  }
};

// Keeps the screen's text the first time the condition holds.
inline ScreenCondition capture(ScreenCondition condition, SeenScreen& seen) {
  return [condition = std::move(condition), &seen](const VirtualScreen& screen) {
    if (!condition(screen)) return false;
    if (!seen.seen()) {
      for (int row = 1; row <= kTextRows; ++row) seen.rows.push_back(screen.rowText(row));
    }
    return true;
  };
}

// Notes the tick at which the condition first holds.
inline ScreenCondition noteTick(ScreenCondition condition, ScriptedDevice& device, std::optional<Ticks>& tick) {
  return [condition = std::move(condition), &device, &tick](const VirtualScreen& screen) {
    if (!condition(screen)) return false;
    if (!tick) tick = device.now();
    return true;
  };
}

// The caps-lock notice's key and "S" at the title.
inline void startProgram(ScriptedDevice& device) {
  device.when("CAPS LOCK ON, THEN PRESS ANY KEY.").type(" ");
  device.when("PRESS S TO START THE LESSON").type("S");
}

inline void typeLoginName(ScriptedDevice& device, const std::string& name) {
  device.when(showsAt(12, 1, "FOR EXAMPLE: BRENAX.03 ")).type(name + "\r");
}
inline void typeClassSection(ScriptedDevice& device, const std::string& section) {
  device.when(showsAt(11, 1, "(OPA, OPB ...)")).type(section + "\r");
}
inline void continueFromInstructions(ScriptedDevice& device) { device.when("PRESS C TO CONTINUE.").type("C"); }
inline void typeSpeed(ScriptedDevice& device, const std::string& speed) {
  device.when(showsAt(7, 1, "3. FAST")).type(speed + "\r");
}

// Signs in and picks a speed ("1" slow, "2" medium, "3" fast).
inline void signInAs(ScriptedDevice& device, const std::string& name = kDefaultName, const std::string& section = "OPA",
                     const std::string& speed = "2") {
  typeLoginName(device, name);
  typeClassSection(device, section);
  continueFromInstructions(device);
  typeSpeed(device, speed);
}

// From the start of the program to the first marker.
inline void beginLesson(ScriptedDevice& device, const std::string& speed = "2") {
  startProgram(device);
  signInAs(device, kDefaultName, "OPA", speed);
}

// Stops the marker when it stands on `choice`. A stopped marker stays on the screen through the flashes of
// a wrong answer, so the same choice asked for again comes during them, not in the next try.
inline void chooseOnMarker(ScriptedDevice& device, Question question, int choice) {
  device.when(markerOn(question, choice)).type("k");
}
inline void typeSentenceAnswer(ScriptedDevice& device, const std::string& typed) {
  device.when(sentencePrompt()).type(typed + "\r");
}
inline void continueFromHint(ScriptedDevice& device) { device.when("PRESS RETURN/ENTER TO CONTINUE").type("\r"); }
inline void closeSentence(ScriptedDevice& device) { device.when(showsAt(20, 1, "PRESS <ENTER> PLEASE.")).type("\r"); }
inline void continueFromScores(ScriptedDevice& device) {
  device.when(showsAt(21, 1, "PRESS ANY KEY TO CONTINUE.")).type(" ");
}

// The item's three questions answered right at the first try, and the score panel left.
inline void answerItemRight(ScriptedDevice& device, int slot) {
  const NounItem item = lessonItem(slot);
  chooseOnMarker(device, Question::Spelling, item.spellingCode);
  chooseOnMarker(device, Question::Pronunciation, item.soundCode);
  typeSentenceAnswer(device, item.answer);
  closeSentence(device);
  continueFromScores(device);
}

inline void answerItemsRight(ScriptedDevice& device, int firstSlot, int lastSlot) {
  for (int slot = firstSlot; slot <= lastSlot; ++slot) answerItemRight(device, slot);
}

// The log line of an item answered right at every first try.
inline std::string rightAtFirstTryLogLine(int slot) {
  const NounItem item = lessonItem(slot);
  return numberText(slot) + ". " + item.singular + " " + item.sentence + " " + numberText(item.spellingCode) +
         " RIGHT//" + numberText(item.soundCode) + " RIGHT//" + item.answer + " RIGHT";
}

// The start of an item's log line, before any answer.
inline std::string logSeed(int slot) {
  const NounItem item = lessonItem(slot);
  return numberText(slot) + ". " + item.singular + " " + item.sentence + " ";
}

}  // namespace manyfold::script
