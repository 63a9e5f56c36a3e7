// The hold's arithmetic: the lesson's clock runs on the real clock less every tick spent held.
#include "frontends/terminal/lesson_hold.h"

namespace manyfold {

void LessonHold::hold(Ticks now) {
  // A repeated call keeps the first start, so release counts the whole hold.
  if (!heldSince_) heldSince_ = now;
}

std::vector<InputEvent> LessonHold::release(Ticks now) {
  if (!heldSince_) return {};
  heldTicks_ += now - *heldSince_;
  heldSince_.reset();
  if (!teacherKeyWaiting_) return {};
  const InputEvent waiting = *teacherKeyWaiting_;
  teacherKeyWaiting_.reset();
  return {waiting};
}

std::vector<InputEvent> LessonHold::pass(const std::vector<InputEvent>& events) {
  if (!held()) return events;
  std::vector<InputEvent> passed;
  for (const InputEvent& event : events) {
    if (event.kind == InputEvent::Kind::CloseRequest) passed.push_back(event);
    // Several presses are one; a stop at once, which also ends a line, outweighs a plain press.
    if (event.kind == InputEvent::Kind::StopAtOnce) teacherKeyWaiting_ = event;
    if (event.kind == InputEvent::Kind::TeacherKey && !teacherKeyWaiting_) teacherKeyWaiting_ = event;
  }
  return passed;
}

// Held from tick 100 to 130, the lesson reads 100 at 120 and 110 at 140.
Ticks LessonHold::lessonTime(Ticks now) const { return (heldSince_ ? *heldSince_ : now) - heldTicks_; }

Ticks LessonHold::realTime(Ticks deadline) const {
  // Subtracting on the right keeps the sum from overflowing when the deadline is at or near
  // kNoDeadline.
  return deadline >= kNoDeadline - heldTicks_ ? kNoDeadline : deadline + heldTicks_;
}

}  // namespace manyfold
