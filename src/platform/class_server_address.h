#pragma once
// The class server's address as the teacher gives it, checked when the program starts so that a mistyped one
// is told before the lesson, not after it; and the id of this start of the program, sent with every file.
#include <string>
#include <string_view>

#include "scorefile/score_records.h"

namespace manyfold {

// An address the program can send to: "http://" HOST [":" PORT] [PATH].
struct ClassServerAddress {
  std::string host;  // a name or an IPv4 address, or an IPv6 address without its brackets
  int port = 80;
  std::string basePath = "/";  // always ending in "/"
  friend bool operator==(const ClassServerAddress&, const ClassServerAddress&) = default;
};

// The parts of `url`, or why it is not an address the program can send to.
ReadResult<ClassServerAddress> parseClassServerAddress(std::string_view url);

// A new run's id: 32 lowercase hexadecimal digits from the system's random source; empty when it gives none.
std::string makeRunId();

}  // namespace manyfold
