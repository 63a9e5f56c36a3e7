// The worker waits for a change, gathers the changes that follow it for a short while, folds them in and
// makes the report once for all of them.
#include "class/report_keeper.h"

namespace manyfold {

ReportKeeper::ReportKeeper(std::filesystem::path folder, std::function<void()> made)
    : model_(folder), made_(std::move(made)) {
  model_.readAll();
  makeReport();
  worker_ = std::thread([this] { work(); });
  watch_ = std::make_unique<FolderWatch>(
      std::move(folder), [this](const std::string& name) { fileChanged(name); },
      [this] {
        const std::scoped_lock lock(guard_);
        everything_ = true;
        changed_.notify_one();
      });
}

ReportKeeper::~ReportKeeper() {
  watch_.reset();
  {
    const std::scoped_lock lock(guard_);
    stopping_ = true;
  }
  changed_.notify_one();
  worker_.join();
}

void ReportKeeper::fileChanged(const std::string& name) {
  const std::scoped_lock lock(guard_);
  pending_.insert(name);
  changed_.notify_one();
}

std::shared_ptr<const ClassReport> ReportKeeper::report() const {
  const std::scoped_lock lock(guard_);
  return report_;
}

unsigned long long ReportKeeper::version() const {
  const std::scoped_lock lock(guard_);
  return version_;
}

void ReportKeeper::work() {
  std::unique_lock lock(guard_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || everything_ || !pending_.empty(); });
    if (stopping_) return;
    const auto first = std::chrono::steady_clock::now();
    std::size_t seen = pending_.size();
    // More changes that come close behind the first are folded in with it.
    while (!stopping_ && std::chrono::steady_clock::now() - first < kLongestDelay) {
      changed_.wait_for(lock, kSettle, [this, seen] { return stopping_ || pending_.size() != seen; });
      if (pending_.size() == seen) break;
      seen = pending_.size();
    }
    if (stopping_) return;
    lock.unlock();
    if (foldPending() && made_) made_();
    lock.lock();
  }
}

void ReportKeeper::catchUp() {
  if (foldPending() && made_) made_();
}

bool ReportKeeper::foldPending() {
  const std::scoped_lock folding(foldGuard_);
  std::unique_lock lock(guard_);
  if (!everything_ && pending_.empty()) return false;
  const bool everything = everything_;
  const std::set<std::string> names = std::move(pending_);
  pending_.clear();
  everything_ = false;
  lock.unlock();
  if (everything) {
    model_.readAll();
  } else {
    for (const std::string& name : names) model_.fileChanged(name);
  }
  makeReport();
  return true;
}

void ReportKeeper::makeReport() {
  std::shared_ptr<const ClassReport> report = model_.report(reportDateToday());
  const std::scoped_lock lock(guard_);
  report_ = std::move(report);
  ++version_;
}

}  // namespace manyfold
