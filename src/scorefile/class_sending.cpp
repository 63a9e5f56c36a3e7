// The queue's schedule and the folder that tells of its saves, which keeps a copy of what each temporary
// file is given and hands it on once the file is in place under its own name.
#include "scorefile/class_sending.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace manyfold {

namespace {
// Two halves meet through the caller: SendingFolder collects the bytes of each temporary file and
// passes them to its callback after a successful rename, and SendQueue holds files until they are
// confirmed or refused. A sender takes a file with nextDue, tries it, and reports the outcome to
// settle under the same id. Until then the file stays due and nextDue would give it again.
constexpr int kMostDoublings = 30;  // far past any `longest`; keeps the shift in range

// A new file that copies what it is given.
class CopiedFile : public NewFile {
 public:
  // The copy lives in the folder's map, whose entries keep their place as others come and go.
  // Nothing may be written here after the file's rename or removal, which drops the entry.
  CopiedFile(std::unique_ptr<NewFile> file, std::string& copy) : file_(std::move(file)), copy_(copy) {}
  const std::string& name() const override { return file_->name(); }
  Status write(std::string_view bytes) override {
    copy_.append(bytes);
    return file_->write(bytes);
  }
  Status flushAndClose() override { return file_->flushAndClose(); }

 private:
  std::unique_ptr<NewFile> file_;
  std::string& copy_;
};
}  // namespace

Elapsed RetrySchedule::waitAfter(int failedTries) const {
  const int doublings = std::clamp(failedTries - 1, 0, kMostDoublings);
  Elapsed wait = first;
  // With the default schedule, failures 1 to 6 wait 2, 4, 8, 16, 32 and 60 seconds, the last cut
  // down from 64. Stopping at the longest wait also keeps the doubling from overflowing.
  for (int step = 0; step < doublings && wait < longest; ++step) wait *= 2;
  return std::min(wait, longest);
}

void SendQueue::add(std::string name, std::string bytes, Elapsed now) {
  pending_.push_back({nextId_++, std::move(name), std::move(bytes), 0, now, "not tried yet"});
}

std::optional<SendQueue::Due> SendQueue::nextDue(Elapsed now) const {
  // The oldest due file goes first, but one still waiting for its retry does not hold up those
  // behind it.
  for (const Pending& file : pending_) {
    if (file.nextTry <= now) return Due{file.id, file.bytes};
  }
  return std::nullopt;
}

void SendQueue::settle(std::uint64_t id, const Status& sent, Elapsed now) {
  const auto file = std::find_if(pending_.begin(), pending_.end(), [id](const Pending& p) { return p.id == id; });
  // An id no longer in the queue is ignored, so settling twice does no harm.
  if (file == pending_.end()) return;
  if (sendAgain(sent)) {
    ++file->failedTries;
    file->nextTry = now + schedule_.waitAfter(file->failedTries);
    file->reason = sent.message();
    return;
  }
  // A refused file is not tried again, but its name and reason are kept for unsent.
  if (!sent.ok()) refused_.push_back({file->name, "refused: " + sent.message()});
  pending_.erase(file);
}

std::optional<Elapsed> SendQueue::nextTry() const {
  std::optional<Elapsed> earliest;
  for (const Pending& file : pending_) {
    if (!earliest || file.nextTry < *earliest) earliest = file.nextTry;
  }
  return earliest;
}

void SendQueue::tryAllNow(Elapsed now) {
  // Files already overdue keep their earlier time, and the counts of failed tries stay as they
  // are.
  for (Pending& file : pending_) file.nextTry = std::min(file.nextTry, now);
}

std::vector<UnsentFile> SendQueue::unsent() const {
  std::vector<UnsentFile> files = refused_;
  for (const Pending& file : pending_) files.push_back({file.name, file.reason});
  return files;
}

CreatedFile SendingFolder::createTemporary(const std::string& name) {
  CreatedFile created = inner_.createTemporary(name);
  if (!created) return created;
  // Filed under the name the inner folder gave the file, which is the name a later rename must
  // pass as `from`.
  std::string& copy = written_[created.value()->name()];
  copy.clear();
  return std::unique_ptr<NewFile>(std::make_unique<CopiedFile>(std::move(created.value()), copy));
}

Status SendingFolder::renameOver(const std::string& from, const std::string& to) {
  return handOn(inner_.renameOver(from, to), from, to);
}

Status SendingFolder::renameNew(const std::string& from, const std::string& to) {
  return handOn(inner_.renameNew(from, to), from, to);
}

Status SendingFolder::handOn(Status renamed, const std::string& from, const std::string& to) {
  // The copy is kept after a failed rename, so a second attempt can still hand it on.
  if (!renamed) return renamed;
  // Taking the entry out means the bytes are handed on once at most. A file not created through
  // this folder has no entry and is renamed without a call.
  auto written = written_.extract(from);
  if (!written.empty()) saved_(to, written.mapped());
  return renamed;
}

void SendingFolder::remove(const std::string& name) {
  written_.erase(name);
  inner_.remove(name);
}

}  // namespace manyfold
