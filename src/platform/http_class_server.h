#pragma once
// The class server over plain HTTP on the school's network: each score file goes as the body of one POST to
// api/scores under the server's address, with the run's id, and only the answer 200 {"saved": NAME} confirms
// it. The address is checked when
// the program starts, so that a mistyped one is told before the lesson, not after it.
#include <string>
#include <string_view>

#include "scorefile/score_records.h"
#include "seams/class_server.h"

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

class HttpClassServer : public ClassServer {
 public:
  // `runId`: this start of the program's, sent with every file (see scorefile/same_run.h).
  HttpClassServer(std::string url, ClassServerAddress address, std::string runId)
      : url_(std::move(url)), address_(std::move(address)), runId_(std::move(runId)) {}

  const std::string& address() const override { return url_; }
  Status send(std::string_view bytes) override;

 private:
  std::string url_;
  ClassServerAddress address_;
  std::string runId_;
};

}  // namespace manyfold
