#pragma once
// The class server that score files are sent to as well as saved: one send of one file's bytes, and what
// came of it. The real one speaks HTTP (platform/); MemoryClassServer (beside this file) stands in for it in
// tests.
#include <string>
#include <string_view>

namespace manyfold {

enum class Delivery {
  Confirmed,   // the server has the file safe in its folder
  Refused,     // the server will never take this file (not a score file, too large): sending again is no use
  NotReached,  // no confirmation (no server, no network, a full disk there): sending again may work
};

struct SendResult {
  Delivery delivery = Delivery::NotReached;
  std::string reason;  // why it was not confirmed, in plain words; empty when it was
};

class ClassServer {
 public:
  virtual ~ClassServer() = default;
  // Where the server is, as the teacher gave it.
  virtual const std::string& address() const = 0;
  // Sends one score file and waits for the answer, for a bounded time.
  virtual SendResult send(std::string_view bytes) = 0;
};

}  // namespace manyfold
