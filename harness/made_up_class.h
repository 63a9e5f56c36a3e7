#pragma once
// A class of made-up students for the report's tests and benchmarks: each a lesson plan with its own name,
// section, mistakes and stop, the same every time for the same seed. Played on the scripted front end, the
// plans give a folder of real score files.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_plan.h"

namespace manyfold::script {

// Small, portable pseudo-random numbers: the same sequence on every machine.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed) {}
  int below(int count) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(count));
  }
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::uint32_t state_;
};

namespace made_up {

// Markers stopped until the right class: each try misses with the chance given, never on the same place twice
// in a row.
inline std::vector<int> choices(Dice& dice, int code, int missPercent) {
  std::vector<int> stops;
  while (dice.chance(missPercent) && stops.size() < 3) {
    std::vector<int> wrong;
    for (int choice = 1; choice <= 4; ++choice) {
      if (choice != code && (stops.empty() || choice != stops.back())) wrong.push_back(choice);
    }
    stops.push_back(wrong[static_cast<std::size_t>(dice.below(static_cast<int>(wrong.size())))]);
  }
  stops.push_back(code);
  return stops;
}

// The mistakes students make in the sentence: the other form of the noun, an "S" too many, lower case.
inline std::string wrongWord(Dice& dice, const NounItem& item) {
  switch (dice.below(4)) {
    case 0: return item.answer + "S";
    case 1: {
      std::string lower = item.answer;
      for (char& letter : lower) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
      return lower;
    }
    default: return item.answer == item.plural ? item.singular : item.plural;
  }
}

inline ItemAnswers answers(Dice& dice, int slot) {
  const NounItem item = lessonItem(slot);
  ItemAnswers given;
  given.spelling = choices(dice, item.spellingCode, item.spellingCode >= 3 ? 45 : 12);
  given.sound = choices(dice, item.soundCode, item.soundCode >= 3 ? 40 : 15);
  while (dice.chance(25) && given.typed.size() < 2) given.typed.push_back(wrongWord(dice, item));
  given.typed.push_back(item.answer);
  return given;
}

// The item cut after its first `pieces` answers.
inline ItemAnswers cut(ItemAnswers whole, std::size_t pieces) {
  for (auto* answers : {&whole.spelling, &whole.sound}) {
    const std::size_t kept = std::min(answers->size(), pieces);
    answers->resize(kept);
    pieces -= kept;
  }
  whole.typed.resize(std::min(whole.typed.size(), pieces));
  return whole;
}

// Whether the answers end on a wrong marker stop, whose verdict the teacher key may come before.
inline bool endsOnWrongChoice(const ItemAnswers& answers, const NounItem& item) {
  if (!answers.typed.empty()) return false;
  if (!answers.sound.empty()) return answers.sound.back() != item.soundCode;
  return !answers.spelling.empty() && answers.spelling.back() != item.spellingCode;
}

}  // namespace made_up

inline std::vector<LessonPlan> madeUpClass(int students, std::uint32_t seed) {
  static const char* const kNames[] = {"ANNA", "BO",   "CEM",  "DENIZ.04", "ELIF", "FATIH.11", "GUL",  "HAKAN",
                                       "IDIL", "JALE", "KAAN", "LALE",     "MERT", "NUR",      "OZAN", "PELIN"};
  Dice dice(seed);
  std::vector<LessonPlan> plans;
  for (int student = 0; student < students; ++student) {
    LessonPlan plan;
    const int round = student / static_cast<int>(std::size(kNames));
    plan.loginName = kNames[student % std::size(kNames)] + (round > 0 ? std::to_string(round) : "");
    plan.classSection = std::string("OP") + static_cast<char>('A' + dice.below(3));
    const int reached = dice.chance(35) ? 80 : 6 + dice.below(74);
    for (int slot = 1; slot <= reached; ++slot) plan.items.push_back(made_up::answers(dice, slot));
    if (reached < 80 && dice.chance(50)) {
      ItemAnswers& last = plan.items.back();
      last = made_up::cut(last, static_cast<std::size_t>(dice.below(4)));
      plan.lastChoiceUnjudged = made_up::endsOnWrongChoice(last, lessonItem(reached)) && dice.chance(50);
    }
    plan.extraSaves = dice.chance(20) ? 1 + dice.below(2) : 0;
    plans.push_back(std::move(plan));
  }
  return plans;
}

// Each plan played on its own run, saved a minute after the one before: the folder's file names and bytes.
inline std::map<std::string, std::string> scoreFilesOf(const std::vector<LessonPlan>& plans) {
  using namespace std::chrono;
  std::map<std::string, std::string> files;
  for (std::size_t index = 0; index < plans.size(); ++index) {
    ScriptedLesson run;
    run.clock.time = LocalTime{local_days{2026y / March / 9} + 8h + 30min + minutes(index)};
    playLesson(run.device, plans[index]);
    run.run();
    for (const auto& [name, bytes] : run.folder.files) files[name] = bytes;
  }
  return files;
}

// The files of a small class: ANNA (OPA) and BO (OPB), each item 1 right and item 2 right after "GRASSES".
inline std::map<std::string, std::string> twoStudentsFiles() {
  LessonPlan anna;
  anna.loginName = "ANNA";
  anna.items = {rightAnswers(1), wrongThenRight(2, "GRASSES")};
  LessonPlan bo = anna;
  bo.loginName = "BO";
  bo.classSection = "OPB";
  return scoreFilesOf({anna, bo});
}

}  // namespace manyfold::script
