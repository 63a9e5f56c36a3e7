#pragma once
// The class server over plain HTTP on the school's network: each score file goes as the body of one POST to
// api/scores under the server's address, with the run's id, and only the answer 200 {"saved": NAME} confirms
// it. The lesson reaches it through the class client's module (class_client_loader.h).
#include <string>
#include <string_view>

#include "platform/class_server_address.h"
#include "seams/class_server.h"

namespace manyfold {

class HttpClassServer : public ClassServer {
 public:
  // `runId`: this start of the program's, sent with every file (see scorefile/same_run.h).
  HttpClassServer(std::string url, ClassServerAddress address, std::string runId)
      : url_(std::move(url)), address_(std::move(address)), runId_(std::move(runId)) {}

  const std::string& address() const override { return url_; }
  Status send(std::string_view bytes) override;
  // One POST to api/progress with the run's id; only 200 {"stop":true} asks for the stop.
  Result<bool> sendNote(std::string_view note) override;

 private:
  std::string url_;
  ClassServerAddress address_;
  std::string runId_;
};

}  // namespace manyfold
