#pragma once
// Sending every saved score file to the class server as well: a folder that tells of each file it saved,
// and the queue of files not yet confirmed, each tried again a few seconds later at first, then less often.
// The queue keeps no clock: the caller gives the time, so the schedule is tested on virtual time.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "seams/class_server.h"
#include "seams/score_folder.h"

namespace manyfold {

// The time since the sending began.
using Elapsed = std::chrono::milliseconds;

// The wait after each failed try doubles from `first` up to `longest`.
struct RetrySchedule {
  Elapsed first{std::chrono::seconds(2)};
  Elapsed longest{std::chrono::minutes(1)};
  Elapsed waitAfter(int failedTries) const;
};

// A saved file that the class server does not have, and why.
struct UnsentFile {
  std::string name;
  std::string reason;
  friend bool operator==(const UnsentFile&, const UnsentFile&) = default;
};

class SendQueue {
 public:
  explicit SendQueue(RetrySchedule schedule) : schedule_(schedule) {}

  // A file to send, due at once. Files are sent in the order they were saved.
  void add(std::string name, std::string bytes, Elapsed now);

  struct Due {
    std::uint64_t id = 0;
    std::string bytes;
  };
  // The first file whose try is due at `now`.
  std::optional<Due> nextDue(Elapsed now) const;
  // What came of sending the file `id`: confirmed and refused files leave the queue; any other is due again
  // after the schedule's wait.
  void settle(std::uint64_t id, const Status& sent, Elapsed now);
  // When the next try is due; nothing when no file waits.
  std::optional<Elapsed> nextTry() const;
  // Makes every waiting file due at `now`: the last round when the program ends.
  void tryAllNow(Elapsed now);
  // The files refused by the server, then those still waiting, each with its last reason.
  std::vector<UnsentFile> unsent() const;

 private:
  struct Pending {
    std::uint64_t id;
    std::string name;
    std::string bytes;
    int failedTries = 0;
    Elapsed nextTry{0};
    std::string reason;
  };
  RetrySchedule schedule_;
  std::uint64_t nextId_ = 1;
  std::vector<Pending> pending_;
  std::vector<UnsentFile> refused_;
};

// The score folder of a lesson that also sends: every file it saves (renamed into place under its name)
// is handed to `saved` with its name and bytes. Everything else is the inner folder's.
class SendingFolder : public ScoreFolder {
 public:
  using Saved = std::function<void(const std::string& name, const std::string& bytes)>;
  SendingFolder(ScoreFolder& inner, Saved saved) : inner_(inner), saved_(std::move(saved)) {}

  const std::string& path() const override { return inner_.path(); }
  CreatedFile createTemporary(const std::string& name) override;
  Status renameOver(const std::string& from, const std::string& to) override;
  Status renameNew(const std::string& from, const std::string& to) override;
  Status flushFolder() override { return inner_.flushFolder(); }
  void remove(const std::string& name) override;
  StoredFile read(const std::string& name, std::size_t limit) override { return inner_.read(name, limit); }
  std::vector<std::string> names(std::string_view prefix, std::size_t limit) override {
    return inner_.names(prefix, limit);
  }
  std::optional<std::chrono::seconds> age(const std::string& name) override { return inner_.age(name); }

 private:
  // Hands on the bytes written to `from` once a rename to `to` has put them in place.
  Status handOn(Status renamed, const std::string& from, const std::string& to);

  ScoreFolder& inner_;
  Saved saved_;
  std::map<std::string, std::string> written_;  // the bytes of each temporary file, by its name
};

}  // namespace manyfold
