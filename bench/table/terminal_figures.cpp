// The terminal's figures: the real program and the ncurses baseline, each in a pseudo-terminal of the
// driver's own, timed from the bytes that go in to the bytes that come out.
#include <random>

#include "table/figures.h"
#include "table/process_counters.h"
#include "table/pty_session.h"

namespace manyfold::bench {

namespace {
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::string_view kCapsLockNotice = "CAPS LOCK ON, THEN PRESS ANY KEY.";
constexpr std::string_view kBackspace = "\x7f";

// A terminal program of the table: how to start it, and what it shows once it has taken a first key.
struct TerminalProgram {
  Launch launch;
  std::string afterFirstKey;
};

TerminalProgram ourProgram(const Programs& programs, const std::string& folder) {
  return {{.command = {programs.manyfold, "--terminal"}, .settings = terminalSettings(), .folder = folder},
          "PRESS S TO START THE LESSON"};
}

TerminalProgram baselineProgram(const Programs& programs, const std::string& folder) {
  return {{.command = {programs.ncursesEcho}, .settings = terminalSettings(), .folder = folder}, "? q"};
}

// One run: the start to the caps-lock notice, then a key, then the peak memory by then.
void startOnce(const TerminalProgram& program, Measurement& startUp, Measurement& memory) {
  PtySession session(program.launch);
  const Clock::time_point shown = session.waitUntilShown(kCapsLockNotice, seconds(10));
  session.type("q");
  session.waitUntilShown(program.afterFirstKey, seconds(10));
  const auto kilobytes = peakResidentKilobytes(session.pid());
  if (!kilobytes) throw MeasurementFailed{"cannot read the peak memory of " + session.child().name()};
  startUp.samples.add(inMilliseconds(shown - session.child().startedAt()));
  memory.samples.add(static_cast<double>(*kilobytes) / 1024.0);
}

// A letter typed and timed, then erased; the prompt "? " stands just before the typed text.
void timeEcho(PtySession& session, Measurement& echo) {
  session.readUntilQuiet(milliseconds(10), seconds(1));
  const Duration answer = session.timeToFirstOutput("A", seconds(2));
  session.waitUntilShown("? A", seconds(2));
  echo.samples.add(inMilliseconds(answer));
  session.type(kBackspace);
  session.waitUntil(
      "the letter erased", [](const TerminalScreen& screen) { return !screen.shows("? A"); }, seconds(2));
}

void signIn(PtySession& session) {
  session.type("BENCH\r");
  session.waitUntilShown("WRITE YOUR CLASS SECTION, PLEASE", seconds(5));
  session.type("OPA\r");
  session.waitUntilShown("PRESS C TO CONTINUE.", seconds(5));
  session.type("C");
  session.waitUntilShown("PLEASE CHOOSE YOUR SPEED", seconds(5));
  session.type("2\r");  // medium: the marker dwells a second per position
}

int markerRow(const TerminalScreen& screen) {
  for (int row = 0; row < screen.rows(); ++row) {
    if (screen.rowText(row).find("XXXXX") != std::string::npos) return row;
  }
  return -1;
}

// Where the marker stands in its row; npos when there is none.
std::size_t markerPlace(const TerminalScreen& screen) {
  const int row = markerRow(screen);
  return row < 0 ? std::string::npos : screen.rowText(row).find("XXXXX");
}

// The marker shows while its question's instruction shows, no "WRONG" flashes and no class word climbs in
// the six rows above it. A stopped marker shows so too: between the flashes of "WRONG", and in the pause
// after them.
bool markerShows(const TerminalScreen& screen) {
  const int row = markerRow(screen);
  if (row < 6 || !screen.shows("PRESS ANY KEY TO CHOOSE") || screen.shows("WRONG")) return false;
  for (int above = row - 6; above < row; ++above) {
    if (screen.rowText(above).find_first_not_of(' ') != std::string::npos) return false;
  }
  return true;
}

// Waits until the marker walks: it shows, and then shows at another place. A stopped marker never moves, so
// from then on the lesson is in a dwell of the marker, a second long, where a key is answered at once.
void waitForWalkingMarker(PtySession& session) {
  session.waitUntil("the marker", markerShows, seconds(20));
  const std::size_t place = markerPlace(session.screen());
  session.waitUntil(
      "the marker's next step",
      [place](const TerminalScreen& screen) { return markerShows(screen) && markerPlace(screen) != place; },
      seconds(20));
}

// Stops the walking marker at a random moment within the dwell after one of its steps, `stops` times. A key
// pressed while a stopped marker still shows (during the "WRONG" flashes before, or the pause after them)
// waits, as the lesson rightly holds it until its next question, and is not what this times. A stop answers
// with "WRONG" or with the rising class word beside a marker that stays; an answer that moved the marker was a
// step that came with the key, and is not counted.
void timeMarkerStops(PtySession& session, int stops, Measurement& markerStop) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> wait(100, 600);
  const Clock::time_point end = Clock::now() + seconds(30) + stops * seconds(3);
  while (static_cast<int>(markerStop.samples.count()) < stops && Clock::now() < end) {
    waitForWalkingMarker(session);
    session.readFor(milliseconds(wait(random)));
    const int row = markerRow(session.screen());
    if (row < 0) continue;
    const std::string before = session.screen().rowText(row);
    const Duration answer = session.timeToFirstOutput(" ", seconds(2));
    session.readUntilQuiet(milliseconds(20), seconds(2));
    if (!session.screen().shows("WRONG") && session.screen().rowText(row) != before) continue;
    markerStop.samples.add(inMilliseconds(answer));
  }
}
}  // namespace

std::vector<std::string> terminalSettings() {
  return {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "LINES=30", "COLUMNS=80"};
}

TerminalFigures measureTerminal(const Programs& programs, const std::string& folder, const SampleCounts& counts) {
  TerminalFigures figures;
  const TerminalProgram ours = ourProgram(programs, folder);
  const TerminalProgram baseline = baselineProgram(programs, folder);
  attempt({&figures.startUp.ours, &figures.peakMemory.ours, &figures.startUp.baseline, &figures.peakMemory.baseline},
          [&] {
            // Taken in turns, so that whatever else the machine does falls on both alike.
            for (int run = 0; run < counts.startUps; ++run) {
              startOnce(ours, figures.startUp.ours, figures.peakMemory.ours);
              startOnce(baseline, figures.startUp.baseline, figures.peakMemory.baseline);
            }
          });
  attempt({&figures.echo.ours, &figures.echo.baseline, &figures.markerStop}, [&] {
    PtySession baselineSession(baseline.launch);
    baselineSession.waitUntilShown(kCapsLockNotice, seconds(10));
    PtySession session(ours.launch);
    session.waitUntilShown(kCapsLockNotice, seconds(10));
    session.type("q");
    session.waitUntilShown(ours.afterFirstKey, seconds(10));
    session.type("S");
    session.waitUntilShown("WRITE YOUR LOGIN NAME, PLEASE.", seconds(10));
    // Both wait for keys at once, and take them in turns.
    for (int key = 0; key < counts.echoedKeys; ++key) {
      timeEcho(session, figures.echo.ours);
      timeEcho(baselineSession, figures.echo.baseline);
    }
    signIn(session);
    timeMarkerStops(session, counts.markerStops, figures.markerStop);
  });
  return figures;
}

}  // namespace manyfold::bench
