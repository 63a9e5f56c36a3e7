#pragma once
// The third question of every item: the student types the word that fills the sentence's blank. A wrong
// answer flashes "WRONG" and shows the answer's letters as a hint; a right one shows the completed sentence.
#include <string>
#include <string_view>

#include "lesson/lesson.h"

namespace manyfold {

// Returns after the right answer and the closing ENTER; a wrong answer keeps the turn. A lesson resumed after a
// reload in this question may bring the line typed before it, which is judged first on the sentence's screen,
// or a wrong answer's hint, which it shows before it asks again.
void askSentence(Lesson& lesson, const ResumePoint* resumed = nullptr);
// The hint screen for the current item's answer; returns on a cleared screen.
void showHint(Lesson& lesson);

// The sentence with its run of "-" replaced by the answer and one space. A sentence without a run is
// returned as it stands.
std::string completeSentence(std::string_view sentence, std::string_view answer);
// The answer's letters with its last letter moved to the second place, as long as the answer.
std::string hintLetters(std::string_view answer);

}  // namespace manyfold
