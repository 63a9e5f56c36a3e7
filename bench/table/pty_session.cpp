/*
 * Drives a program through its pseudo-terminal and times its output. All reading goes through
 * readSome, which feeds the bytes to the screen model and records their arrival in lastOutput_;
 * the waiting methods loop over it with a deadline and differ in when they stop. It throws once
 * the terminal is closed, which ends the other waits as failures, while readUntilEnd takes it as a
 * sign that the program is ending.
 */
#include "table/pty_session.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace manyfold::bench {

namespace {
Launch inPseudoTerminal(Launch launch) {
  launch.console = Console::PseudoTerminal;
  return launch;
}
}  // namespace

PtySession::PtySession(const Launch& launch)
    : child_(inPseudoTerminal(launch)), screen_(kTerminalRows, kTerminalColumns) {}

bool PtySession::readSome(Clock::time_point deadline) {
  pollfd watched{child_.terminal(), POLLIN, 0};
  while (true) {
    const int ready = poll(&watched, 1, millisecondsUntil(deadline));
    // A signal cut the wait short; the timeout is worked out afresh from the deadline, so retries
    // don't extend it.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    break;
  }
  // Taken before reading and parsing, so that the screen model's work is not counted in the times.
  const Clock::time_point arrived = Clock::now();
  char bytes[4096];
  const ssize_t count = read(child_.terminal(), bytes, sizeof bytes);
  // Once the program has closed the terminal, reading gives EIO.
  if (count <= 0) throw MeasurementFailed{child_.name() + " closed its terminal"};
  lastOutput_ = arrived;
  screen_.feed(std::string_view(bytes, static_cast<std::size_t>(count)));
  return true;
}

Clock::time_point PtySession::waitUntilShown(std::string_view text, Duration limit) {
  std::string quoted(1, '"');  // built step by step: g++ 12 sees a false overlap in "\"" + text + "\""
  quoted.append(text).push_back('"');
  return waitUntil(
      quoted, [&](const TerminalScreen& screen) { return screen.shows(text); }, limit);
}

Clock::time_point PtySession::waitUntil(std::string_view what, const std::function<bool(const TerminalScreen&)>& done,
                                        Duration limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  // If the condition already holds, nothing is read and the time of the last earlier output is
  // returned.
  while (!done(screen_)) {
    if (!readSome(deadline)) {
      throw MeasurementFailed{child_.name() + " did not show " + std::string(what) + " in time"};
    }
  }
  return lastOutput_;
}

void PtySession::readUntilQuiet(Duration quiet, Duration limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  // Each chunk of output restarts the quiet period, but never beyond the overall deadline.
  while (Clock::now() < deadline && readSome(std::min(deadline, Clock::now() + quiet))) {
  }
}

void PtySession::readFor(Duration duration) {
  const Clock::time_point end = Clock::now() + duration;
  while (Clock::now() < end) readSome(end);
}

void PtySession::type(std::string_view bytes) {
  if (write(child_.terminal(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw MeasurementFailed{std::string("cannot type into the terminal: ") + std::strerror(errno)};
  }
}

Duration PtySession::timeToFirstOutput(std::string_view bytes, Duration limit) {
  // A deadline of now makes poll return at once, so this empties the backlog without waiting.
  while (readSome(Clock::now())) {
  }  // what came before the key is not its answer
  const Clock::time_point typed = Clock::now();
  type(bytes);
  if (!readSome(typed + limit)) throw MeasurementFailed{child_.name() + " did not answer a key in time"};
  return lastOutput_ - typed;
}

bool PtySession::readUntilEnd(Duration limit) {
  // The waits below last at most a hundredth of the limit, 300 ms for 30 s, so the end of a silent
  // program is noticed soon.
  const Clock::time_point deadline = Clock::now() + limit;
  try {
    while (Clock::now() < deadline && !child_.hasEnded()) readSome(std::min(deadline, Clock::now() + limit / 100));
  } catch (const MeasurementFailed&) {
    // The terminal closed: the program is ending.
  }
  return child_.waitForEnd(std::chrono::seconds(1));
}

}  // namespace manyfold::bench
