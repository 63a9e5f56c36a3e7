#pragma once
// The teacher's menu's one rule beyond its four choices: a choice that leaves the lesson while its scores are
// not saved is asked for a second time, so that a failed save is never thrown away without a word.
#include <string>
#include <string_view>

namespace manyfold {

// "1" ends the program, "2" hands over to the program menu, "3" starts afresh: each leaves the lesson behind.
bool leavesTheLesson(std::string_view choice);

// The line that asks for such a choice again while the scores are not saved.
std::string notSavedPrompt(std::string_view choice);

}  // namespace manyfold
