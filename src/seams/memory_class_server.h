#pragma once
// The class server's in-memory twin: it keeps what it was sent, and answers each send with the next result
// a test lined up (confirming once the line is empty); a note is answered with the teacher's stop once
// `stopAsked` is set. Notes may come from a thread of their own.
#include <deque>
#include <mutex>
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

  Result<bool> sendNote(std::string_view note) override {
    const std::scoped_lock lock(notesGuard_);
    notes_.emplace_back(note);
    if (!reachable_) return Status{ResultCode::Failed, "cannot reach the class server"};
    return stopAsked_;
  }
  std::vector<std::string> notes() const {
    const std::scoped_lock lock(notesGuard_);
    return notes_;
  }
  void askToStop(bool asked) {
    const std::scoped_lock lock(notesGuard_);
    stopAsked_ = asked;
  }
  void setReachable(bool reachable) {
    const std::scoped_lock lock(notesGuard_);
    reachable_ = reachable;
  }

 private:
  mutable std::mutex notesGuard_;
  std::vector<std::string> notes_;
  bool stopAsked_ = false;
  bool reachable_ = true;
};

}  // namespace manyfold
