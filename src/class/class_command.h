#pragma once
// What manyfold-class does from its command line to its exit status.
#include <signal.h>

#include <iosfwd>
#include <string>
#include <vector>

namespace manyfold {

inline constexpr int kClassDone = 0;
inline constexpr int kClassFailed = 1;

// Runs the server for the arguments (without the program's name) until one of `stopSignals` (blocked in
// every thread) arrives. `program` is how the program was started, to find its page.
int runClassServer(const std::vector<std::string>& arguments, const std::string& program, const sigset_t& stopSignals,
                   std::ostream& out, std::ostream& errors);

}  // namespace manyfold
