// The blinking flash and its steady form. Both write the same texts at the same place and take the same time,
// so the lesson around them goes on at the same tick.
#include "lesson/flash.h"

namespace manyfold {

namespace {
void showBlinking(ScreenServices& screen, const Flash& flash) {
  const bool shownFirst = flash.starts == Flash::Starts::Shown;
  const Ticks stateLength = flashStateLength(flash.stateTicks);
  for (int time = 0; time < flash.count; ++time) {
    screen.printAt(flash.row, flash.column, shownFirst ? flash.text : flash.blank);
    screen.pause(stateLength);
    screen.printAt(flash.row, flash.column, shownFirst ? flash.blank : flash.text);
    screen.pause(stateLength);
  }
}

void showSteadily(ScreenServices& screen, const Flash& flash) {
  if (flash.starts == Flash::Starts::Blank) screen.printAt(flash.row, flash.column, flash.blank);
  screen.printAt(flash.row, flash.column, flash.text);
  screen.pause(flashTime(flash));
  if (flash.starts == Flash::Starts::Shown) screen.printAt(flash.row, flash.column, flash.blank);
}
}  // namespace

Ticks flashTime(const Flash& flash) { return Ticks{2} * flash.count * flashStateLength(flash.stateTicks); }

void showFlash(Lesson& lesson, const Flash& flash) {
  if (flash.count <= 0) return;
  if (lesson.accommodations.motion == Motion::Reduced) {
    showSteadily(lesson.screen, flash);
  } else {
    showBlinking(lesson.screen, flash);
  }
}

}  // namespace manyfold
