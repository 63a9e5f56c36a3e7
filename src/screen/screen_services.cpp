#include "screen/screen_services.h"

#include <algorithm>

#include "screen/draw_path.h"
#include "screen/line_input.h"
#include "screen/number_text.h"

namespace manyfold {

namespace {
// While the lesson reads typed keys the front end knows it, until the reading ends however it ends.
class TypingShown {
 public:
  explicit TypingShown(Device& device) : device_(device) { device_.showTypingInput(true); }
  ~TypingShown() { device_.showTypingInput(false); }
  TypingShown(const TypingShown&) = delete;
  TypingShown& operator=(const TypingShown&) = delete;

 private:
  Device& device_;
};

// While a line is typed the input cursor shows and the flag is set; both go however the typing ends, a
// request to close included.
class LineTyping {
 public:
  LineTyping(VirtualScreen& screen, Device& device, bool& typing) : screen_(screen), typing_(typing), shown_(device) {
    screen_.showInputCursor(true);
    typing_ = true;
  }
  ~LineTyping() {
    screen_.showInputCursor(false);
    typing_ = false;
  }
  LineTyping(const LineTyping&) = delete;
  LineTyping& operator=(const LineTyping&) = delete;

 private:
  VirtualScreen& screen_;
  bool& typing_;
  TypingShown shown_;
};
}  // namespace

// A key held down is one press. Its repeats type in a line as they always have; anywhere else they are
// dropped as they come, so that they neither stop a marker, nor end a wait for a key, nor crowd fresh presses
// out of the type-ahead. A repeat left over from a line is passed over when keys are polled.
bool ScreenServices::keyCounts(const Key& key) const { return !key.repeated || lineBeingTyped_; }

void ScreenServices::pollingPoint() {
  if (closeRequested_) throw LessonInterrupt{LessonInterrupt::Reason::CloseRequest};
  if (teacherKey_.serve()) throw LessonInterrupt{LessonInterrupt::Reason::TeacherKey};
}

void ScreenServices::setGraphicsMode() {
  pollingPoint();
  showCapsLockNotice(false);  // a lesson starts without it
  screen_.clear();
  screen_.setPenColour(Colour::White);
}

void ScreenServices::clearScreen() {
  pollingPoint();
  screen_.clear();
}

void ScreenServices::locate(int row, int column) {
  pollingPoint();
  screen_.moveCursor({row, column});
}

void ScreenServices::printText(std::string_view text, Newline newline) {
  pollingPoint();
  // A text that fits on a row but not in what is left of it starts on the next row.
  const int lastColumn = screen_.cursor().column + static_cast<int>(text.size()) - 1;
  if (!text.empty() && text.size() <= kTextColumns && lastColumn > kTextColumns) screen_.newLine();
  for (char character : text) screen_.putCharacter(character);
  if (newline == Newline::Yes) screen_.newLine();
}

void ScreenServices::printAt(int row, int column, std::string_view text, Newline newline) {
  locate(row, column);
  printText(text, newline);
}

void ScreenServices::printNumber(long long number, Newline newline) { printText(numberText(number) + " ", newline); }

void ScreenServices::beep() {
  pollingPoint();
  device_.ringBell();
  screen_.newLine();
}

// The front end shows the screen that goes with the words at the next wait, within the same tick.
void ScreenServices::speak(ClipId clip) {
  pollingPoint();
  device_.playClip(clip);
}

void ScreenServices::drawPath(std::string_view commands) {
  pollingPoint();
  for (const PathCommand& command : parsePath(commands)) {
    if (command.kind == PathCommand::Kind::Colour) {
      screen_.setPenColour(static_cast<Colour>(command.value & 3));
      continue;
    }
    const PixelPoint from = screen_.pen();
    const PixelPoint to{from.x + command.dx * command.value, from.y + command.dy * command.value};
    if (command.draws) screen_.drawLine(from, to, screen_.penColour());
    screen_.setPen(to);
  }
}

void ScreenServices::collectInput(Ticks deadline) {
  if (screen_.version() != presentedVersion_) {
    device_.present(screen_);
    presentedVersion_ = screen_.version();
    screen_.clearDamage();
  }
  // With input from outside, a wait looks at it again after a short while, however long it is.
  if (outside_ != nullptr) deadline = std::min(deadline, device_.now() + kOutsideInputLook);
  for (const InputEvent& event : device_.waitForInput(deadline)) {
    switch (event.kind) {
      case InputEvent::Kind::Key:
        if (outside_ != nullptr) outside_->keyCame();
        if (keyCounts(event.key)) keys_.push(event.key);  // dropped when 15 keys wait already
        break;
      case InputEvent::Kind::TeacherKey: teacherKey_.press(); break;
      case InputEvent::Kind::StopAtOnce: stopAtOnce(); break;
      case InputEvent::Kind::CloseRequest: closeRequested_ = true; break;
    }
  }
  if (outside_ != nullptr && outside_->stopAtOnceAsked()) stopAtOnce();
}

// A teacher-key press that comes in with the keys is served before any of them is taken.
std::optional<Key> ScreenServices::pollKey() {
  pollingPoint();
  if (keys_.empty()) {
    collectInput(device_.now());
    pollingPoint();
  }
  while (auto key = keys_.take()) {
    if (!key->repeated) return key;
  }
  return std::nullopt;
}

Key ScreenServices::waitForKey() {
  while (true) {
    if (auto key = pollKey()) return *key;
    collectInput(kNoDeadline);
  }
}

void ScreenServices::waitForCharacter(char wanted) {
  const TypingShown typing(device_);
  while (!waitForKey().isCharacter(wanted)) {
  }
}

std::optional<Key> ScreenServices::dwell(Ticks ticks) {
  pollingPoint();
  const Ticks deadline = device_.now() + ticks;
  while (true) {
    pollingPoint();
    if (device_.now() >= deadline) return std::nullopt;
    if (auto key = pollKey()) return key;
    collectInput(deadline);
  }
}

void ScreenServices::pause(Ticks ticks) {
  pollingPoint();
  const Ticks deadline = device_.now() + ticks;
  while (true) {
    pollingPoint();
    if (device_.now() >= deadline) return;
    collectInput(deadline);
  }
}

// The teacher key from outside the keyboard. A line being typed is ended as ENTER would end it, with what it
// shows, so that the stop comes now and not at the student's ENTER; the line then goes where a line ended by
// the student would, and the stop is served at the same polling point as a teacher key pressed while typing.
// Where the key would not be served (blocked, at the stop and the teacher's menu), the line is left alone.
void ScreenServices::stopAtOnce() {
  if (lineBeingTyped_ && teacherKey_.state() == TeacherKeyState::Armed) lineEndAsked_ = true;
  teacherKey_.press();
}

// While a line is typed the teacher key is only remembered; it is served after ENTER. A request to close
// is not held back.
Key ScreenServices::nextLineKey() {
  while (keys_.empty() && !lineEndAsked_) {
    if (closeRequested_) pollingPoint();
    collectInput(kNoDeadline);
  }
  if (lineEndAsked_) {
    lineEndAsked_ = false;
    return characterKey(kEnter);
  }
  return *keys_.take();
}

std::string ScreenServices::inputLine(std::string_view prompt) {
  printText(prompt, Newline::No);
  printText("? ", Newline::No);
  const CellPosition origin = screen_.cursor();
  const int originCell = (origin.row - 1) * kTextColumns + (origin.column - 1);
  const std::uint64_t originScrolls = screen_.scrollCount();
  LineEditor editor;
  lineEndAsked_ = false;
  {
    const LineTyping typing(screen_, device_, lineBeingTyped_);
    for (Key key = nextLineKey(); !key.isCharacter(kEnter); key = nextLineKey()) {
      followCapsLock(key);
      const std::string before = editor.text();
      if (editor.apply(key)) echoLine(before, editor.text(), originCell, originScrolls);
    }
  }
  screen_.newLine();
  return lineResult(editor.text());
}

// The echo grows at the cursor, wrapping and scrolling like printed text; erased characters are blanked
// where they stand, found from where the echo began and how far the screen has scrolled since.
void ScreenServices::echoLine(const std::string& before, const std::string& after, int originCell,
                              std::uint64_t originScrolls) {
  if (after.size() > before.size()) {
    const char typed = after.back();
    screen_.putCharacter(typed == kTab ? ' ' : typed);
    return;
  }
  const auto scrolledCells = static_cast<int>(screen_.scrollCount() - originScrolls) * kTextColumns;
  for (auto index = before.size(); index-- > after.size();) {
    const int cell = originCell + static_cast<int>(index) - scrolledCells;
    if (cell < 0) continue;
    const CellPosition position{cell / kTextColumns + 1, cell % kTextColumns + 1};
    screen_.moveCursor(position);
    screen_.putCharacter(' ');
    screen_.moveCursor(position);
  }
}

// A lower-case letter in a line is typed with caps lock off: the front end says so beside the screen, while
// the line keeps the letter as typed. A capital letter takes the notice away again.
void ScreenServices::followCapsLock(const Key& typed) {
  if (typed.character >= 'a' && typed.character <= 'z') showCapsLockNotice(true);
  if (typed.character >= 'A' && typed.character <= 'Z') showCapsLockNotice(false);
}

void ScreenServices::showCapsLockNotice(bool shown) {
  if (capsLockNoticeShown_ == shown) return;
  capsLockNoticeShown_ = shown;
  device_.showCapsLockNotice(shown);
}

double ScreenServices::inputNumber(std::string_view prompt) { return leadingNumber(inputLine(prompt)); }

void ScreenServices::clearTeacherKey() { teacherKey_.clear(); }

void ScreenServices::armTeacherKey() {
  pollingPoint();
  teacherKey_.arm();
}

void ScreenServices::blockTeacherKey() { teacherKey_.block(); }

}  // namespace manyfold
