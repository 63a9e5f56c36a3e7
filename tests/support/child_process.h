#pragma once
// Runs part of a test in a child process, so that what it changes about the process (its user, its limits,
// its working folder, its signals) stays there; the child's words come back through a pipe, and the child
// ends when its part is done, whatever happened in it.
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

namespace manyfold::testing {

struct ChildOutcome {
  std::string said;     // what the body returned
  int exitStatus = -1;  // -1 when a signal ended the child
  int signal = 0;       // the signal that ended it, if one did
};

inline ChildOutcome inChildProcess(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return {"no pipe", -1, 0};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string result;
    try {
      result = body();
    } catch (const std::exception& thrown) {
      result = std::string("the child threw: ") + thrown.what();  // it must never go on with the parent's tests
    }
    const ssize_t written = ::write(channel[1], result.data(), result.size());
    ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  ::close(channel[1]);
  ChildOutcome outcome;
  char buffer[256];
  for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;) outcome.said.append(buffer, count);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

}  // namespace manyfold::testing
