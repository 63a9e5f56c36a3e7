// Signal handlers may only touch what is safe from inside a signal: a byte written into a pipe, the saved
// terminal mode put back with tcsetattr, a reset text written with write. Those few things live in one
// static record, the only state of the front end outside its device.
#include "frontends/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace manyfold {

namespace {

constexpr char kResizeByte = 'w';
constexpr char kCloseByte = 'c';
// SIGQUIT can only come from outside (Ctrl+\ is an ordinary key in raw mode): a close, like SIGTERM.
constexpr int kCloseSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kNoticeSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct Rescue {
  volatile std::sig_atomic_t armed = 0;
  int wakeUpWriteEnd = -1;
  termios former{};
  char resetText[256] = {};
  std::size_t resetLength = 0;
  bool atExitRegistered = false;
};
Rescue rescue;

void giveTerminalBack() {
  if (!rescue.armed) return;
  rescue.armed = 0;
  const ssize_t written = write(STDOUT_FILENO, rescue.resetText, rescue.resetLength);
  static_cast<void>(written);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &rescue.former);
}

extern "C" void onNotice(int signal) {
  const int savedErrno = errno;
  const char byte = signal == SIGWINCH ? kResizeByte : kCloseByte;
  const ssize_t written = write(rescue.wakeUpWriteEnd, &byte, 1);
  static_cast<void>(written);
  errno = savedErrno;
}

// Once the terminal is given back the lesson has closed or ended, and the program is on its way out: a close
// signal then changes nothing, so two SIGTERMs end the program as one does. Starting another program puts the
// default back.
extern "C" void onCloseWhileEnding(int /*signal*/) {}

// The handler is reset before it runs, so raising the signal again ends the program the default way.
extern "C" void onCrash(int signal) {
  giveTerminalBack();
  raise(signal);
}

extern "C" void onExit() { giveTerminalBack(); }

struct sigaction handlerFor(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  return action;
}

}  // namespace

std::unique_ptr<TerminalSignals> TerminalSignals::install(const termios& former, std::string& error) {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot set up the terminal's signals: ") + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<TerminalSignals> signals(new TerminalSignals(ends[0], ends[1]));
  rescue.wakeUpWriteEnd = ends[1];
  rescue.former = former;
  rescue.resetLength = 0;
  rescue.armed = 1;
  if (!rescue.atExitRegistered) rescue.atExitRegistered = std::atexit(onExit) == 0;

  const struct sigaction notice = handlerFor(onNotice, SA_RESTART);
  const struct sigaction crash = handlerFor(onCrash, SA_RESETHAND | SA_NODEFER);
  for (int number : kNoticeSignals) {
    struct sigaction formerHandler {};
    sigaction(number, &notice, &formerHandler);
    signals->formerHandlers_.emplace_back(number, formerHandler);
  }
  for (int number : kCrashSignals) {
    struct sigaction formerHandler {};
    sigaction(number, &crash, &formerHandler);
    signals->formerHandlers_.emplace_back(number, formerHandler);
  }
  return signals;
}

TerminalSignals::~TerminalSignals() {
  const struct sigaction ending = handlerFor(onCloseWhileEnding, SA_RESTART);
  for (const auto& [number, handler] : formerHandlers_) {
    const bool closes =
        std::find(std::begin(kCloseSignals), std::end(kCloseSignals), number) != std::end(kCloseSignals);
    // A close signal that was ignored before stays ignored; the others do nothing from now on.
    sigaction(number, closes && handler.sa_handler != SIG_IGN ? &ending : &handler, nullptr);
  }
  rescue.armed = 0;
  rescue.wakeUpWriteEnd = -1;
  close(readEnd_);
  close(writeEnd_);
}

void TerminalSignals::setResetText(std::string_view text) {
  rescue.armed = 0;  // a crash in between finds the record whole or unused
  rescue.resetLength = std::min(text.size(), sizeof rescue.resetText);
  std::memcpy(rescue.resetText, text.data(), rescue.resetLength);
  rescue.armed = 1;
}

std::vector<TerminalSignal> TerminalSignals::takeSignals() {
  std::vector<TerminalSignal> signals;
  char bytes[64];
  ssize_t count;
  while ((count = read(readEnd_, bytes, sizeof bytes)) > 0) {
    for (ssize_t index = 0; index < count; ++index) {
      signals.push_back(bytes[index] == kResizeByte ? TerminalSignal::Resize : TerminalSignal::Close);
    }
  }
  return signals;
}

}  // namespace manyfold
