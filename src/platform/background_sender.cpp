// The worker: it sleeps until a file is due or a new one comes, sends outside the lock so that a save of the
// lesson never waits on the network, and in the last round sends each waiting file once, then ends.
#include "platform/background_sender.h"

#include "platform/signal_blocked_thread.h"

namespace manyfold {

BackgroundSender::BackgroundSender(ClassServer& server, RetrySchedule schedule)
    : server_(server), queue_(schedule), worker_(startBlockingSignals([this] { work(); })) {}

BackgroundSender::~BackgroundSender() {
  if (worker_.joinable()) finish(Elapsed{0});
}

void BackgroundSender::send(const std::string& name, const std::string& bytes) {
  {
    const std::lock_guard lock(mutex_);
    queue_.add(name, bytes, now());
  }
  changed_.notify_one();
}

std::vector<UnsentFile> BackgroundSender::finish(Elapsed lastRound) {
  {
    const std::lock_guard lock(mutex_);
    finishing_ = true;
    lastRoundEnd_ = now() + lastRound;
    queue_.tryAllNow(now());
  }
  changed_.notify_one();
  worker_.join();
  const std::lock_guard lock(mutex_);
  return queue_.unsent();
}

void BackgroundSender::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    const Elapsed moment = now();
    std::optional<SendQueue::Due> due = queue_.nextDue(moment);
    if (finishing_ && (!due || moment >= lastRoundEnd_)) return;
    if (!due) {
      const std::optional<Elapsed> next = queue_.nextTry();
      if (next) {
        changed_.wait_until(lock, start_ + *next);
      } else {
        changed_.wait(lock);
      }
      continue;
    }
    lock.unlock();
    const Status sent = server_.send(due->bytes);
    lock.lock();
    queue_.settle(due->id, sent, now());
  }
}

}  // namespace manyfold
