// The terminal front end on ncurses: it draws the core's screen as 40x25 character cells in the middle of
// the terminal, rewriting only the cells that changed, reads the keyboard as raw bytes (so Ctrl+C and its
// kind are ordinary keys) and sleeps in poll() until the core's deadline (to the nanosecond, on a timer),
// the next key or a signal, never spinning. While the terminal is too small, the lesson holds.
#include "frontends/terminal/terminal_device.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "frontends/shared/deadline_timer.h"
#include "frontends/shared/tick_clock.h"
#include "frontends/terminal/lesson_hold.h"
#include "frontends/terminal/terminal_keys.h"
#include "frontends/terminal/terminal_layout.h"
#include "frontends/terminal/terminal_signals.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace manyfold {

namespace {

enum ColourPair : short { kWhitePair = 1, kCyanPair = 2, kMagentaPair = 3 };

Charset localeCharset() {
  const std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf8" ? Charset::Utf8 : Charset::Ascii;
}

// Bright colours where the terminal has sixteen, as on the original screen.
void setUpColours() {
  start_color();
  use_default_colors();  // outside the 40x25 screen the terminal keeps its own colours
  const bool bright = COLORS >= 16;
  init_pair(kWhitePair, bright ? 15 : COLOR_WHITE, COLOR_BLACK);
  init_pair(kCyanPair, bright ? 14 : COLOR_CYAN, COLOR_BLACK);
  init_pair(kMagentaPair, bright ? 13 : COLOR_MAGENTA, COLOR_BLACK);
}

std::string terminalType() {
  const char* type = std::getenv("TERM");
  return type ? type : "";
}

// The terminal's control string for a capability, or nothing when the terminal has none.
const char* capability(const char* name) {
  const char* sequence = tigetstr(name);
  // ncurses marks a name that is not a string capability with the address -1.
  return sequence == reinterpret_cast<char*>(-1) ? nullptr : sequence;  // NOLINT(performance-no-int-to-ptr)
}
bool hasCapability(const char* name) { return capability(name) != nullptr; }

// What a crash writes to give the terminal back: plain colours, the cursor, the normal screen.
std::string resetText() {
  std::string text;
  for (const char* name : {"sgr0", "cnorm", "rmcup"}) {
    if (const char* sequence = capability(name)) text += sequence;
  }
  return text;
}

void append(std::vector<InputEvent>& events, const std::vector<InputEvent>& more) {
  events.insert(events.end(), more.begin(), more.end());
}

// The control string that puts the cursor at the start of the terminal's last line.
std::string startOfLastLine() {
  const char* address = capability("cup");
  const char* sequence = address ? tiparm(address, LINES - 1, 0) : nullptr;
  return sequence ? sequence : "";
}

class TerminalDevice : public Device {
 public:
  TerminalDevice(SCREEN* terminal, Charset charset, termios former, std::unique_ptr<TerminalSignals> signals,
                 std::unique_ptr<DeadlineTimer> timer)
      : terminal_(terminal),
        charset_(charset),
        former_(former),
        signals_(std::move(signals)),
        timer_(std::move(timer)),
        colours_(has_colors()) {
    if (colours_) setUpColours();
    show();
  }

  ~TerminalDevice() override {
    const std::string lastLine = startOfLastLine();
    endwin();
    delscreen(terminal_);
    // The shell's prompt comes on the last line, wherever resizes have left the terminal's own cursor.
    std::fflush(stdout);
    const ssize_t written = write(STDOUT_FILENO, lastLine.data(), lastLine.size());
    static_cast<void>(written);
    // Keys typed after the end are dropped rather than handed to the shell.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &former_);
  }

  void present(const VirtualScreen& screen) override;
  std::vector<InputEvent> waitForInput(Ticks deadline) override;

  Ticks now() override { return hold_.lessonTime(clock_.now()); }

  void ringBell() override { beep(); }

 private:
  void show();
  void drawCells(const CellSet& cells);
  void drawSizeMessage();
  void placeCursor();
  void sleepUntilInput(Ticks wakeUp, std::vector<InputEvent>& events);
  void followResize();
  void readKeys(std::vector<InputEvent>& events);
  void takeSignals(std::vector<InputEvent>& events);
  attr_t attributeFor(Colour colour) const;

  SCREEN* terminal_;
  Charset charset_;
  termios former_;
  std::unique_ptr<TerminalSignals> signals_;
  std::unique_ptr<DeadlineTimer> timer_;
  bool colours_;
  TickClock clock_;  // real time; the lesson's clock is this less the time held
  LessonHold hold_;
  KeyDecoder decoder_;
  TerminalCells cells_{};
  std::optional<ScreenPlacement> placement_;  // nothing while the size message shows
  std::optional<CellPosition> inputCursor_;
  bool cursorShown_ = false;
  std::vector<InputEvent> released_;  // a teacher-key press kept through a hold, for the next wait
  bool hungUp_ = false;
};

// Only the cells that may have changed are worked out again and written; ncurses then sends the terminal
// only the cells whose text or colour really changed.
void TerminalDevice::present(const VirtualScreen& screen) {
  const CellSet changed = updateTerminalCells(cells_, screen, charset_, cellsToRebuild(screen.damage()));
  inputCursor_ = screen.inputCursor();
  if (!placement_ || placement_ != placeScreen(LINES, COLS, bottomRowOf(cells_))) {
    show();
    return;
  }
  drawCells(changed);
  placeCursor();
  wrefresh(stdscr);
}

// Waits until the deadline or the first events, whichever comes first; a held Esc or Ctrl+T may end the
// wait early, as the key it turns out to be. While the lesson is held, only a close or the screen's return
// ends the wait.
std::vector<InputEvent> TerminalDevice::waitForInput(Ticks deadline) {
  std::vector<InputEvent> events = std::exchange(released_, {});
  append(events, hold_.pass(decoder_.expire(clock_.now())));
  if (hungUp_) events.push_back(InputEvent::closeRequest());
  for (bool firstLook = true; events.empty(); firstLook = false) {
    if (!firstLook && !hold_.held() && now() >= deadline) break;
    const Ticks lessonWakeUp = hold_.held() ? kNoDeadline : hold_.realTime(deadline);
    sleepUntilInput(std::min(lessonWakeUp, decoder_.nextExpiry()), events);
  }
  return events;
}

// One sleep until the real tick `wakeUp`, a key or a signal.
void TerminalDevice::sleepUntilInput(Ticks wakeUp, std::vector<InputEvent>& events) {
  timer_->setFor(clock_.momentOf(wakeUp));
  pollfd watched[] = {
      {STDIN_FILENO, POLLIN, 0}, {signals_->wakeUpDescriptor(), POLLIN, 0}, {timer_->descriptor(), POLLIN, 0}};
  if (poll(watched, 3, -1) < 0) {
    if (errno == EINTR) return;
    hungUp_ = true;
    events.push_back(InputEvent::closeRequest());
    return;
  }
  if (watched[1].revents & POLLIN) takeSignals(events);
  if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) readKeys(events);
  append(events, hold_.pass(decoder_.expire(clock_.now())));
  append(events, std::exchange(released_, {}));
}

// The terminal going away (end of input, a read error) is a request to close, like SIGHUP.
void TerminalDevice::readKeys(std::vector<InputEvent>& events) {
  char bytes[256];
  const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
  if (count > 0) {
    append(events, hold_.pass(decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)), clock_.now())));
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    hungUp_ = true;
    events.push_back(InputEvent::closeRequest());
  }
}

// Several resizes in a row (a window dragged wider) are drawn once, at the size reached.
void TerminalDevice::takeSignals(std::vector<InputEvent>& events) {
  bool resized = false;
  for (TerminalSignal signal : signals_->takeSignals()) {
    if (signal == TerminalSignal::Resize) resized = true;
    if (signal == TerminalSignal::Close) events.push_back(InputEvent::closeRequest());
  }
  if (resized) followResize();
}

void TerminalDevice::followResize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  clearok(curscr, TRUE);  // the next refresh paints every cell, whatever the terminal kept
  show();
}

// Draws everything anew: the screen where it fits, or the size message, while which the lesson holds.
void TerminalDevice::show() {
  werase(stdscr);
  placement_ = placeScreen(LINES, COLS, bottomRowOf(cells_));
  if (placement_) {
    drawCells(CellSet().set());
    append(released_, hold_.release(clock_.now()));
  } else {
    drawSizeMessage();
    hold_.hold(clock_.now());
  }
  placeCursor();
  wrefresh(stdscr);
}

void TerminalDevice::drawCells(const CellSet& cells) {
  for (int row = 1; row <= placement_->rows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      if (!cells[ScreenDamage::cellIndex(row, column)]) continue;
      const TerminalCell& cell = cellAt(cells_, row, column);
      wattrset(stdscr, static_cast<int>(attributeFor(cell.colour)));
      mvwaddstr(stdscr, placement_->top + row - 1, placement_->left + column - 1, cell.text.c_str());
    }
  }
  wattrset(stdscr, A_NORMAL);
}

void TerminalDevice::drawSizeMessage() {
  wattrset(stdscr, A_NORMAL);
  for (const PlacedLine& line : sizeMessage(LINES, COLS, bottomRowOf(cells_))) {
    mvwaddstr(stdscr, line.row, line.column, line.text.c_str());
  }
}

// While a line is typed the terminal's own cursor stands where the next letter goes; hidden otherwise.
void TerminalDevice::placeCursor() {
  const bool shown = placement_ && inputCursor_ && inputCursor_->row <= placement_->rows;
  if (shown) wmove(stdscr, placement_->top + inputCursor_->row - 1, placement_->left + inputCursor_->column - 1);
  leaveok(stdscr, shown ? FALSE : TRUE);
  if (shown != cursorShown_) curs_set(shown ? 1 : 0);
  cursorShown_ = shown;
}

attr_t TerminalDevice::attributeFor(Colour colour) const {
  if (!colours_) return A_NORMAL;
  switch (colour) {
    case Colour::Cyan: return COLOR_PAIR(kCyanPair);
    case Colour::Magenta: return COLOR_PAIR(kMagentaPair);
    case Colour::Black:
    case Colour::White: break;
  }
  return COLOR_PAIR(kWhitePair);
}

}  // namespace

std::unique_ptr<Device> openTerminalDevice(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "the terminal front end needs a terminal for its input and output";
    return nullptr;
  }
  termios former{};
  if (tcgetattr(STDIN_FILENO, &former) != 0) {
    error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return nullptr;
  }
  // Only the character set follows the locale; numbers keep their plain form everywhere.
  std::setlocale(LC_CTYPE, "");
  const Charset charset = localeCharset();

  // The handlers come before ncurses starts, so that it leaves SIGINT, SIGTERM and SIGWINCH to them.
  std::unique_ptr<TerminalSignals> signals = TerminalSignals::install(former, error);
  if (!signals) return nullptr;
  std::unique_ptr<DeadlineTimer> timer = DeadlineTimer::create(error);
  if (!timer) return nullptr;
  lowerTimerSlack();
  use_tioctl(TRUE);  // the terminal's own size wins over LINES and COLUMNS left over in the environment
  SCREEN* terminal = newterm(nullptr, stdout, stdin);
  if (terminal == nullptr) {
    error = "cannot use the terminal type \"" + terminalType() + "\" (is TERM set right?)";
    return nullptr;
  }
  set_term(terminal);
  if (!hasCapability("cup")) {
    error = "the terminal type \"" + terminalType() + "\" cannot place text on the screen";
    endwin();
    delscreen(terminal);
    return nullptr;
  }
  raw();  // no signals, no flow control, no line editing: every key reaches the lesson
  noecho();
  nonl();
  typeahead(-1);  // keys waiting must not hold back drawing: the core reads them itself
  curs_set(0);
  leaveok(stdscr, TRUE);
  signals->setResetText(resetText());
  return std::make_unique<TerminalDevice>(terminal, charset, former, std::move(signals), std::move(timer));
}

}  // namespace manyfold
