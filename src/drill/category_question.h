#pragma once
// The two four-way questions on an item's plural, its spelling pattern and the sound of its ending: a marker
// walks under the four class words until any key stops it; a right answer makes the class word climb, a
// wrong one flashes "WRONG", rings the bell and asks again.
#include <string_view>

#include "lesson/lesson.h"
#include "screen/keys.h"

namespace manyfold {

// The walking marker: its offset (the marker stands at column markerOffset + 1 of row 19) and the class
// number under it.
struct ChoiceSelector {
  int markerOffset = 1;
  int choice = 1;

  int markerColumn() const { return markerOffset + 1; }
  // One choice to the right, and back to the left end after the fourth.
  ChoiceSelector next() const;
  // One choice to the left, and on to the right end from the first.
  ChoiceSelector previous() const;
  // The selector with the marker on `choice`, 1 to 4.
  static ChoiceSelector on(int choice);
  friend bool operator==(const ChoiceSelector&, const ChoiceSelector&) = default;
};

// The choice whose columns hold a text column: 1 for columns 1 to 10, 2 for 11 to 20, 3 for 21 to 30, 4 for
// 31 to 40; 0 for none. A tap anywhere in a choice's columns is a tap on it, however small the screen.
int choiceAtColumn(int column);

// The marker moved by hand (an accommodation for a student who needs all the time there is): where it stands,
// and whether a tap put it there, so that a second tap on the same choice chooses it.
struct HandMarker {
  ChoiceSelector selector;
  bool placedByTap = false;
  friend bool operator==(const HandMarker&, const HandMarker&) = default;
};

struct HandMarkerStep {
  HandMarker marker;
  bool chosen = false;
  friend bool operator==(const HandMarkerStep&, const HandMarkerStep&) = default;
};

// What a key does to the marker moved by hand. The Left and Right arrows move it one choice, round the ends;
// a tap on a choice moves it there; ENTER, Space and a second tap on its choice choose. Every other key
// does nothing.
HandMarkerStep handMarkerAfter(const HandMarker& marker, const Key& key);

// The rising word's offset on the next row up: one column towards the range 12 to 18, then kept there.
int riseOffsetAfter(int offset);

// Each question asked until it is answered right. A lesson resumed after a reload in this question may bring
// the choice the marker was stopped on before it, which is judged first, on the question's screen with the
// marker there.
void askSpelling(Lesson& lesson, const ResumePoint* resumed = nullptr);
void askPronunciation(Lesson& lesson, const ResumePoint* resumed = nullptr);

// Drops every key that waits.
void flushKeyboard(ScreenServices& screen);
// The right answer's class word climbs from row 18 to row 13, one row per `dwellCount` ticks.
void riseCategoryWord(Lesson& lesson, std::string_view word, int markerOffset);
// "WRONG" at row 15, column 10, shown and blanked `count` times (shown steadily with reduced motion).
void flashWrong(Lesson& lesson, int count);

}  // namespace manyfold
