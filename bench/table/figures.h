#pragma once
// The figures of the table, measured side by side with the baselines: each group starts the programs it
// needs, drives them only from outside (pseudo-terminal bytes, X events, /proc), and ends them.
#include <string>
#include <vector>

#include "screen/ticks.h"
#include "table/child_process.h"
#include "table/figure_table.h"

namespace manyfold::bench {

// Ticks per marker position at the medium speed, the one the lesson is measured at: one second.
inline constexpr Ticks kMarkerStepTicks = 25000;

// The programs measured, by full path.
struct Programs {
  std::string manyfold;
  std::string ncursesEcho;
  std::string sdlFrames;
  std::string deadlineWait;
  std::string pauseProbe;
};

// How many samples each figure takes; a quick run takes fewer.
struct SampleCounts {
  int startUps = 20;
  int echoedKeys = 400;
  int markerStops = 60;
  int windowKeys = 100;
  int restSeconds = 5;
  int dwellSeconds = 6;
  int markerPauses = 20;
  int flashPauses = 200;
};

struct TerminalFigures {
  SideBySide startUp;      // milliseconds from the start to the caps-lock notice
  SideBySide peakMemory;   // megabytes
  SideBySide echo;         // milliseconds from a typed letter to the first output
  Measurement markerStop;  // milliseconds from a key to the first output; its baseline is the echo's
};

struct WindowFigures {
  SideBySide keyToPixels;  // milliseconds
  SideBySide wakeUps;      // per second, all threads
  SideBySide dwellCpu;     // percent of one processor
};

// Each pause's real length less its nominal length, in milliseconds; the baseline waits as long.
struct PauseFigures {
  Measurement terminalStep;
  Measurement terminalFlash;
  Measurement windowStep;
  Measurement windowFlash;
  Measurement baselineStep;
  Measurement baselineFlash;
};

// The settings every measured program runs with: an xterm of 80x30 in UTF-8.
std::vector<std::string> terminalSettings();

// The X server the window figures use: its display name (":1"), or empty and why there is none.
struct XServer {
  std::string display;
  std::string problem;

  std::string setting() const { return "DISPLAY=" + display; }
  // Throws the problem when there is no X server.
  void require() const {
    if (display.empty()) throw MeasurementFailed{problem};
  }
};

TerminalFigures measureTerminal(const Programs& programs, const std::string& folder, const SampleCounts& counts);
WindowFigures measureWindow(const Programs& programs, const std::string& folder, const SampleCounts& counts,
                            const XServer& x);
PauseFigures measurePauses(const Programs& programs, const std::string& folder, const SampleCounts& counts,
                           const XServer& x);

}  // namespace manyfold::bench
