// The sentence question on arbitrary sentences, answers and typed tries: the completed sentence puts the
// answer and one space in place of the run of "-", the hint holds the answer's letters with the last one
// second, and the question itself logs every try with its verdict and moves the score one point for each.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "drill/sentence_question.h"
#include "frontends/scripted/scripted_lesson.h"
#include "fuzz/fuzz_check.h"
#include "harness/lesson_script.h"
#include "screen/line_input.h"

namespace {

using namespace manyfold;
using fuzz::check;
using fuzz::fail;

void checkCompletedSentence(const std::string& sentence, const std::string& answer) {
  const std::string completed = completeSentence(sentence, answer);
  const auto runStart = sentence.find('-');
  if (runStart == std::string::npos) {
    check(completed == sentence, "a sentence without a blank changed");
    return;
  }
  const auto runEnd = std::min(sentence.find_first_not_of('-', runStart), sentence.size());
  const std::string after = sentence.substr(runEnd);
  check(completed.size() == sentence.size() - (runEnd - runStart) + answer.size() + 1, "the length is wrong");
  check(completed.compare(0, runStart, sentence, 0, runStart) == 0, "the text before the blank changed");
  check(completed.compare(runStart, answer.size(), answer) == 0, "the answer is not in the blank's place");
  check(completed[runStart + answer.size()] == ' ', "no space after the answer");
  check(completed.compare(runStart + answer.size() + 1, std::string::npos, after) == 0,
        "the text after the blank changed");
}

void checkHint(const std::string& answer) {
  const std::string hint = hintLetters(answer);
  check(hint.size() == answer.size(), "the hint is not as long as the answer");
  std::string sortedHint = hint;
  std::string sortedAnswer = answer;
  std::ranges::sort(sortedHint);
  std::ranges::sort(sortedAnswer);
  check(sortedHint == sortedAnswer, "the hint's letters are not the answer's");
  if (answer.size() < 2) return;
  check(hint[0] == answer[0] && hint[1] == answer.back(), "the hint does not begin with the first and last letters");
  check(hint.compare(2, std::string::npos, answer, 1, answer.size() - 2) == 0, "the hint's middle is not the answer's");
}

// What the line input gives for the keys of a try.
std::string lineOf(const std::string& keys) {
  LineEditor editor;
  for (char character : keys) editor.apply(characterKey(character));
  return lineResult(editor.text());
}

// The question on an item of arbitrary texts: tries are typed once the prompt shows, the hint and the
// completed sentence are left with ENTER; the log and the score must follow each verdict.
void checkQuestion(const NounItem& item, const std::vector<std::string>& tries) {
  ScriptedLesson run;
  run.device.setIdleLimit(100'000);
  LessonState& state = run.lesson.state;
  state.bank.slot(1) = item;
  state.roster.entry(1) = {"BRENAX.0", "OPA", 0};
  state.roster.studentCount = 1;
  state.turnIndex = 1;
  state.currentItem = 1;

  std::string expectedLog;
  long long expectedScore = 0;
  for (const std::string& keys : tries) {
    run.device.when(script::sentencePrompt(), "the sentence prompt").typeKeyByKey(keys + "\r");
    const std::string typed = lineOf(keys);
    const bool right = typed == item.answer;
    expectedLog += typed + " " + (right ? "RIGHT" : "WRONG");
    expectedScore += right ? 1 : -1;
    if (right) {
      script::closeSentence(run.device);
      break;
    }
    // By its row, since the item's own texts may hold the same words.
    run.device.when(showsAt(16, 1, "PRESS RETURN/ENTER TO CONTINUE?"), "the hint").type("\r");
  }
  try {
    askSentence(run.lesson);
  } catch (const ScriptFinished&) {
  } catch (const ScriptStuck& stuck) {
    fail(std::string("the script waited in vain: ") + stuck.what());
  }
  if (state.itemLog.line(1) != expectedLog)
    fail("the log line is [" + state.itemLog.line(1) + "], not [" + expectedLog + "]");
  if (state.roster.entry(1).score != expectedScore) fail("the score is " + std::to_string(state.roster.entry(1).score));
}

// Keys of a try: any byte but ENTER, which ends the try.
std::string withoutEnter(std::string keys) {
  std::erase(keys, kEnter);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  NounItem item;
  item.singular = input.ConsumeRandomLengthString(20);
  item.sentence = input.ConsumeRandomLengthString(100);
  item.answer = input.ConsumeRandomLengthString(20);
  checkCompletedSentence(item.sentence, item.answer);
  checkHint(item.answer);

  std::vector<std::string> tries;
  while (input.remaining_bytes() > 0 && tries.size() < 4) {
    tries.push_back(withoutEnter(input.ConsumeBool() ? item.answer : input.ConsumeRandomLengthString(30)));
  }
  checkQuestion(item, tries);
  return 0;
}
