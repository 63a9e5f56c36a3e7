#pragma once
// The two four-way questions on an item's plural, its spelling pattern and the sound of its ending: a marker
// walks under the four class words until any key stops it; a right answer makes the class word climb, a
// wrong one flashes "WRONG", rings the bell and asks again.
#include <string_view>

#include "lesson/lesson.h"

namespace manyfold {

// The walking marker: its offset (the marker stands at column markerOffset + 1 of row 19) and the class
// number under it.
struct ChoiceSelector {
  int markerOffset = 1;
  int choice = 1;

  int markerColumn() const { return markerOffset + 1; }
  // One choice to the right, and back to the left end after the fourth.
  ChoiceSelector next() const;
  friend bool operator==(const ChoiceSelector&, const ChoiceSelector&) = default;
};

// The rising word's offset on the next row up: one column towards the range 12 to 18, then kept there.
int riseOffsetAfter(int offset);

void askSpelling(Lesson& lesson);
void askPronunciation(Lesson& lesson);

// Drops every key that waits.
void flushKeyboard(ScreenServices& screen);
// The right answer's class word climbs from row 18 to row 13, one row per `dwellCount` ticks.
void riseCategoryWord(Lesson& lesson, std::string_view word, int markerOffset);
// "WRONG" at row 15, column 10, shown and blanked `count` times.
void flashWrong(ScreenServices& screen, int count);

}  // namespace manyfold
