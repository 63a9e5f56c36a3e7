#pragma once
// The services every screen of the lesson is made of: printing, drawing, keys, typed lines, pauses, the
// bell and the teacher key. Each call starts with a polling point, where a pending teacher-key press (or a
// request to close) is served by throwing LessonInterrupt; the stage loop catches it.
#include <optional>
#include <string>
#include <string_view>

#include "screen/device.h"
#include "screen/keys.h"
#include "screen/outside_input.h"
#include "screen/spoken_clip.h"
#include "screen/teacher_key.h"
#include "screen/ticks.h"
#include "screen/type_ahead.h"
#include "screen/virtual_screen.h"

namespace manyfold {

enum class Newline { Yes, No };

// The one exception of the program: thrown only from a polling point, caught only by the stage loop.
struct LessonInterrupt {
  enum class Reason { TeacherKey, CloseRequest };
  Reason reason = Reason::TeacherKey;
};

class ScreenServices {
 public:
  explicit ScreenServices(Device& device) : device_(device) {}

  void setGraphicsMode();
  void clearScreen();
  void locate(int row, int column);
  void printText(std::string_view text, Newline newline = Newline::Yes);
  // `locate`, then `printText`: two steps, as every screen of the lesson writes its texts.
  void printAt(int row, int column, std::string_view text, Newline newline = Newline::Yes);
  void printNumber(long long number, Newline newline = Newline::Yes);
  // The bell, then a newline.
  void beep();
  // Plays the recorded clip and goes on at once.
  void speak(ClipId clip);
  void drawPath(std::string_view commands);

  // Never waits: the next key, or nothing.
  std::optional<Key> pollKey();
  // Polls until a key comes; between polls the front end sleeps until the next input.
  Key waitForKey();
  // Polls until the key of that character comes, dropping every other; meanwhile the front end knows that a
  // typed key is wanted, as while a line is typed.
  void waitForCharacter(char wanted);
  // Up to `ticks` ticks with one poll in each; the first key ends the dwell and is returned.
  std::optional<Key> dwell(Ticks ticks);
  // `ticks` ticks, polling for the teacher key in each.
  void pause(Ticks ticks);
  // The front end's tick now, for a lesson that times its student's answers.
  Ticks now() { return device_.now(); }

  // Writes the prompt and "? ", echoes up to ENTER, then a newline; returns the line by its result rules.
  std::string inputLine(std::string_view prompt);
  double inputNumber(std::string_view prompt);

  void clearTeacherKey();
  // Arms the teacher key with the stop as its handler, the only one it ever has.
  void armTeacherKey();
  void blockTeacherKey();
  TeacherKeyState teacherKeyState() const { return teacherKey_.state(); }

  // Serves a pending teacher-key press or close request. Called at the start of every service, every tick of
  // a wait, and by the lesson between steps where a stop must find what was done by then.
  void pollingPoint();

  const VirtualScreen& screen() const { return screen_; }

  // Input from outside the front end (nothing: none); it must outlive the services.
  void setOutsideInput(OutsideInput* outside) { outside_ = outside; }

 private:
  bool keyCounts(const Key& key) const;
  void followCapsLock(const Key& typed);
  void showCapsLockNotice(bool shown);
  void collectInput(Ticks deadline);
  void stopAtOnce();
  Key nextLineKey();
  void echoLine(const std::string& before, const std::string& after, int originCell, std::uint64_t originScrolls);

  Device& device_;
  OutsideInput* outside_ = nullptr;
  VirtualScreen screen_;
  TypeAhead keys_;
  TeacherKey teacherKey_;
  bool closeRequested_ = false;
  bool lineBeingTyped_ = false;
  bool lineEndAsked_ = false;  // a stop at once came while the line was typed
  bool capsLockNoticeShown_ = false;
  std::uint64_t presentedVersion_ = ~std::uint64_t{0};
};

}  // namespace manyfold
