// The baseline of the terminal figures: a minimal ncurses program. It shows one line of text, echoes the
// keys typed after a "? " below it (Backspace erases the last one) and redraws after every key; it ends when
// its terminal goes away or on SIGTERM.
#include <curses.h>

#include <clocale>
#include <string>

namespace {
constexpr int kNoticeRow = 12;
constexpr int kEchoRow = 14;
constexpr int kLeft = 20;
constexpr int kBackspace = 0x7F;
}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  mvaddstr(kNoticeRow, kLeft, "CAPS LOCK ON, THEN PRESS ANY KEY.");
  mvaddstr(kEchoRow, kLeft, "? ");
  refresh();
  std::string typed;
  for (int key = getch(); key != ERR; key = getch()) {
    if (key == kBackspace || key == '\b') {
      if (!typed.empty()) typed.pop_back();
    } else if (key >= ' ' && key < kBackspace) {
      typed += static_cast<char>(key);
    }
    mvaddstr(kEchoRow, kLeft + 2, typed.c_str());
    clrtoeol();
    refresh();
  }
  endwin();
  return 0;
}
