#pragma once
// The class server's in-memory twin: it keeps what it was sent, and answers each send with the next result
// a test lined up (confirming once the line is empty).
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "seams/class_server.h"

namespace manyfold {

class MemoryClassServer : public ClassServer {
 public:
  std::vector<std::string> received;  // every file sent, confirmed or not, in order
  std::deque<Status> answers;         // the answers to the next sends
  std::string serverAddress = "http://10.0.0.5:8080/";

  const std::string& address() const override { return serverAddress; }
  Status send(std::string_view bytes) override {
    received.emplace_back(bytes);
    if (answers.empty()) return {};
    Status answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace manyfold
