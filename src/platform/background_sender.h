#pragma once
// Sending score files to the class server without holding up the lesson: a worker thread of its own takes
// each file from the queue, sends it, and tries again later while the program runs. At the end one last
// round tries every file still waiting, and what the server never confirmed is told.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scorefile/class_sending.h"
#include "seams/class_server.h"

namespace manyfold {

class BackgroundSender {
 public:
  BackgroundSender(ClassServer& server, RetrySchedule schedule);
  BackgroundSender(const BackgroundSender&) = delete;
  BackgroundSender& operator=(const BackgroundSender&) = delete;
  ~BackgroundSender();  // as finish with no last round

  // Queues the file and returns at once.
  void send(const std::string& name, const std::string& bytes);
  // Tries every file still waiting once more, for at most `lastRound` (a send under way is let finish),
  // stops the worker, and gives the files the server did not confirm.
  std::vector<UnsentFile> finish(Elapsed lastRound);

 private:
  using Clock = std::chrono::steady_clock;
  Elapsed now() const { return std::chrono::duration_cast<Elapsed>(Clock::now() - start_); }
  void work();

  ClassServer& server_;
  const Clock::time_point start_ = Clock::now();
  std::mutex mutex_;
  std::condition_variable changed_;
  SendQueue queue_;
  bool finishing_ = false;
  Elapsed lastRoundEnd_{0};
  std::thread worker_;  // last: it starts once everything above is in place
};

}  // namespace manyfold
