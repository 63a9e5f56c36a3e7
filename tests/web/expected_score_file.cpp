// Replays the browser test's key script on the scripted front end with the script's still clock, and
// writes what the native program saves: the score file's name on the first line, then its bytes. The
// browser test compares the page's download with it.
// Usage: expected_score_file first_item.keys   (or whole_item.keys)
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "frontends/web/page_rules.h"
#include "frontends/web/web_keys.h"
#include "harness/lesson_script.h"

namespace {

void complain(const std::string& problem) { std::cerr << "expected_score_file: " << problem << '\n'; }

std::string withEnter(std::string keys) {
  for (std::size_t at = keys.find("\\r"); at != std::string::npos; at = keys.find("\\r", at + 1)) {
    keys.replace(at, 2, "\r");
  }
  return keys;
}

// Builds the device's steps from the script; false, with the reason on the error stream, for a bad line.
bool addSteps(std::istream& script, manyfold::ScriptedLesson& run) {
  manyfold::ScreenCondition waitingFor = [](const manyfold::VirtualScreen&) { return true; };
  std::string line;
  while (std::getline(script, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    std::string rest;
    std::getline(words >> std::ws, rest);
    if (word.empty() || word.starts_with('#')) continue;
    if (word == "clock") {
      const auto time = manyfold::stillClockTime(rest);
      if (!time) {
        complain("bad clock: " + rest);
        return false;
      }
      run.clock.time = *time;
    } else if (word == "at") {
      int row = 0;
      int column = 0;
      std::istringstream place(line.substr(3));
      place >> row >> column;
      place.get();
      std::string text;
      std::getline(place, text);
      waitingFor = manyfold::script::allOf(waitingFor, manyfold::showsAt(row, column, text));
    } else if (word == "type" || word == "teacher" || word == "tap") {
      run.device.when(waitingFor, line);
      if (word == "type") run.device.type(withEnter(rest));
      if (word == "teacher") run.device.teacherKey();
      // A tap on the page's screen is the key "Insert" (page.js), as the page's key table reads it.
      if (word == "tap") run.device.press(manyfold::meaningOfPageKey("Insert", 0).input->key);
      waitingFor = [](const manyfold::VirtualScreen&) { return true; };
    } else {
      complain("bad line: " + line);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::ifstream script(argc == 2 ? argv[1] : "");
  if (!script) {
    complain("usage: expected_score_file SCRIPT (a readable file)");
    return 2;
  }
  manyfold::ScriptedLesson run;
  if (!addSteps(script, run)) return 1;
  try {
    run.run();
  } catch (const manyfold::ScriptStuck& stuck) {
    complain(stuck.what());
    return 1;
  }
  if (run.folder.files.size() != 1) {
    complain("the script saved no score file, or several");
    return 1;
  }
  const auto& [name, bytes] = *run.folder.files.begin();
  std::cout << name << '\n' << bytes;
  return 0;
}
