#pragma once
// The class server that score files are sent to as well as saved: one send of one file's bytes, and what
// came of it; and one progress note of the lesson, whose answer may carry the teacher's stop. The real one speaks HTTP
// (platform/); MemoryClassServer (beside this file) stands in for it in tests.
#include <string>
#include <string_view>

#include "seams/result.h"

namespace manyfold {

class ClassServer {
 public:
  virtual ~ClassServer() = default;
  // Where the server is, as the teacher gave it.
  virtual const std::string& address() const = 0;
  // Sends one score file and waits for the answer, for a bounded time. Ok: the server has the file safe in its
  // folder. Refused or TooLarge: the server will never take this file, sending again is no use. Any other code
  // (no server, no network, a full disk there, an answer that confirms nothing): sending again may work.
  virtual Status send(std::string_view bytes) = 0;
  // Sends one progress note (JSON, see class/live_board.h) and waits for the answer, for a short bounded
  // time: whether the teacher asks the lesson to stop at once, or why the note did not arrive.
  virtual Result<bool> sendNote(std::string_view note) = 0;
};

// Whether a failed send is worth sending again.
inline bool sendAgain(const Status& sent) {
  return !sent.ok() && sent.code() != ResultCode::Refused && sent.code() != ResultCode::TooLarge;
}

}  // namespace manyfold
