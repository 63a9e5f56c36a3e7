#pragma once
// A student's lesson written down answer by answer: played on the scripted front end, and turned into the
// records a score file of that lesson must give back. The teacher key comes after the plan's last answer,
// unless the plan answers every item (then the lesson runs to the end of the bank).
#include <string>
#include <vector>

#include "bank/item_bank.h"
#include "frontends/scripted/scripted_device.h"
#include "harness/lesson_script.h"
#include "scorefile/score_records.h"
#include "screen/line_input.h"

namespace manyfold::script {

// The answers given at one item, in order: markers stopped on, lines typed (as typed: the line input's rules
// make the answer of each). A whole item ends each list with
// the right answer; the last item of a stopped lesson may end after any answer.
struct ItemAnswers {
  std::vector<int> spelling;
  std::vector<int> sound;
  std::vector<std::string> typed;
};

enum class MenuEnd { ReturnToSystem, RunAgain };

struct LessonPlan {
  std::string loginName = kDefaultName;  // as typed
  std::string classSection = "OPA";
  std::vector<ItemAnswers> items;  // items 1, 2, ... in order
  // The teacher key comes while the last answer, a wrong marker stop, flashes "WRONG", before its verdict.
  bool lastChoiceUnjudged = false;
  int extraSaves = 0;  // "4. SAVE SCORES" chosen after the stop
  MenuEnd menuEnd = MenuEnd::ReturnToSystem;
};

// Item `slot` answered right at every first try.
inline ItemAnswers rightAnswers(int slot) {
  const NounItem item = lessonItem(slot);
  return {{item.spellingCode}, {item.soundCode}, {item.answer}};
}

// A choice that is wrong for the class `code`, different from `other` too.
inline int wrongChoice(int code, int other = 0) {
  for (int choice = 1; choice <= 4; ++choice) {
    if (choice != code && choice != other) return choice;
  }
  return 0;
}

// Item `slot` answered wrong once at every question (with `typedWrong` for the sentence), then right.
inline ItemAnswers wrongThenRight(int slot, const std::string& typedWrong) {
  const NounItem item = lessonItem(slot);
  return {{wrongChoice(item.spellingCode), item.spellingCode},
          {wrongChoice(item.soundCode), item.soundCode},
          {typedWrong, item.answer}};
}

namespace plan_steps {

// The teacher key while a marker walks on the question's screen, away from `awayFrom`.
inline void stopWhileMarkerWalks(ScriptedDevice& device, Question question, int awayFrom) {
  device.when(markerOn(question, wrongChoice(0, awayFrom))).after(10).teacherKey();
}

inline void stopDuringWrongFlashes(ScriptedDevice& device) { device.when(showsAt(15, 10, "WRONG")).teacherKey(); }

// The markers of one category question; true when the question ends with its right answer.
inline bool playChoices(ScriptedDevice& device, Question question, const std::vector<int>& choices, int code) {
  for (int choice : choices) chooseOnMarker(device, question, choice);
  return !choices.empty() && choices.back() == code;
}

// Plays one item and, when it is the plan's last, the teacher key after its last answer.
inline void playItem(ScriptedDevice& device, int slot, const ItemAnswers& answers, bool last, bool unjudged) {
  const NounItem item = lessonItem(slot);
  const bool spellingDone = playChoices(device, Question::Spelling, answers.spelling, item.spellingCode);
  if (!spellingDone) {
    if (!last) return;
    const int lastChoice = answers.spelling.empty() ? 0 : answers.spelling.back();
    if (unjudged) return stopDuringWrongFlashes(device);
    return stopWhileMarkerWalks(device, Question::Spelling, lastChoice);
  }
  const bool soundDone = playChoices(device, Question::Pronunciation, answers.sound, item.soundCode);
  if (!soundDone) {
    if (!last) return;
    if (unjudged) return stopDuringWrongFlashes(device);
    return stopWhileMarkerWalks(device, Question::Pronunciation, answers.sound.empty() ? 0 : answers.sound.back());
  }
  for (std::size_t at = 0; at < answers.typed.size(); ++at) {
    typeSentenceAnswer(device, answers.typed[at]);
    const bool right = lineResult(answers.typed[at]) == item.answer;
    if (right) break;
    if (last && at + 1 == answers.typed.size()) return stopDuringWrongFlashes(device);
    continueFromHint(device);
  }
  if (answers.typed.empty() || lineResult(answers.typed.back()) != item.answer) {
    // Stopped at the sentence before any line: the line typed with the key pressed is neither logged nor judged.
    if (last) device.when(sentencePrompt()).teacherKey().type("\r");
    return;
  }
  closeSentence(device);
  if (last && slot < 80) {
    device.when(showsAt(21, 1, "PRESS ANY KEY TO CONTINUE.")).teacherKey();
  } else {
    continueFromScores(device);
  }
}

}  // namespace plan_steps

// From the caps-lock notice to the teacher's menu after the stop, and the teacher's choices there.
inline void playLesson(ScriptedDevice& device, const LessonPlan& plan) {
  startProgram(device);
  signInAs(device, plan.loginName, plan.classSection, "3");
  for (std::size_t index = 0; index < plan.items.size(); ++index) {
    const bool last = index + 1 == plan.items.size();
    plan_steps::playItem(device, static_cast<int>(index) + 1, plan.items[index], last, last && plan.lastChoiceUnjudged);
  }
  if (plan.items.empty()) plan_steps::stopWhileMarkerWalks(device, Question::Spelling, 0);
  for (int save = 0; save < plan.extraSaves; ++save) device.when("YOUR CHOICE").type("4\r");
  device.when("YOUR CHOICE").type(plan.menuEnd == MenuEnd::RunAgain ? "3\r" : "1\r");
}

// The records the plan's item must read back as.
inline ItemRecord expectedRecord(int slot, const ItemAnswers& answers, bool unjudged) {
  const NounItem item = lessonItem(slot);
  ItemRecord record{slot, item.singular, item.sentence, {}, {}, {}, ItemQuestion::Spelling};
  auto verdict = [](bool right) { return right ? Verdict::Right : Verdict::Wrong; };
  for (int choice : answers.spelling) record.spelling.push_back({choice, verdict(choice == item.spellingCode)});
  for (int choice : answers.sound) record.pronunciation.push_back({choice, verdict(choice == item.soundCode)});
  for (const std::string& typed : answers.typed) {
    const std::string line = lineResult(typed);
    record.typed.push_back({line, verdict(line == item.answer)});
  }
  if (unjudged) (record.pronunciation.empty() ? record.spelling : record.pronunciation).back().verdict.reset();
  if (!record.spelling.empty() && record.spelling.back().verdict == Verdict::Right) {
    record.cutShortIn = ItemQuestion::Pronunciation;
    if (!record.pronunciation.empty() && record.pronunciation.back().verdict == Verdict::Right) {
      record.cutShortIn = ItemQuestion::Sentence;
    }
  }
  if (!record.typed.empty() && record.typed.back().verdict == Verdict::Right) record.cutShortIn.reset();
  return record;
}

inline std::vector<ItemRecord> expectedRecords(const LessonPlan& plan) {
  std::vector<ItemRecord> records;
  for (std::size_t index = 0; index < plan.items.size(); ++index) {
    const bool last = index + 1 == plan.items.size();
    records.push_back(expectedRecord(static_cast<int>(index) + 1, plan.items[index], last && plan.lastChoiceUnjudged));
  }
  return records;
}

// The log line that the records stand for, piece by piece as the lesson appends them.
inline std::string logLineOf(const ItemRecord& record) {
  std::string line = numberText(record.slot) + ". " + record.singular + " " + record.sentence + " ";
  for (const auto* attempts : {&record.spelling, &record.pronunciation}) {
    for (const ChoiceAttempt& attempt : *attempts) {
      line += numberText(attempt.choice) + " ";
      if (attempt.verdict) line += *attempt.verdict == Verdict::Right ? "RIGHT//" : "WRONG//";
    }
  }
  for (const TypedAttempt& attempt : record.typed) {
    line += attempt.typed + " ";
    if (attempt.verdict) line += *attempt.verdict == Verdict::Right ? "RIGHT" : "WRONG";
  }
  return line;
}

}  // namespace manyfold::script
