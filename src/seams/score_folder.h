#pragma once
// The folder the score files go into. It offers only the few file operations that a safe replacement is
// made of, so that the order of steps (temporary file, write, flush, rename, flush the folder) lives in the
// core and is tested there, and the two that choosing a name needs: reading a file that is there, bounded,
// and listing the folder's names. The real folder lives in platform/; MemoryFolder (beside this file) stands in for it
// in tests.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "seams/result.h"

namespace manyfold {

// Every failure below carries a code that callers decide on and a reason in plain words ("No space left on
// device").

// A file just created in the folder under a temporary name; closed when destroyed, if still open.
class NewFile {
 public:
  virtual ~NewFile() = default;
  virtual const std::string& name() const = 0;
  // Writes all of `bytes` after what was written before.
  virtual Status write(std::string_view bytes) = 0;
  // Makes what was written safe on the disk, then closes the file.
  virtual Status flushAndClose() = 0;
};

// The new file, or why it could not be created.
using CreatedFile = Result<std::unique_ptr<NewFile>>;

// What holds a name of the folder now.
struct StoredFile {
  bool exists = false;     // something holds the name: a file, a link, a folder
  bool readable = false;   // it is a plain file that could be read; its first bytes are in `bytes`
  bool mayReplace = true;  // false when another account owns it in a folder where only the owner may replace
                           // a file (a class folder with the sticky bit)
  std::string bytes;
};

class ScoreFolder {
 public:
  virtual ~ScoreFolder() = default;
  // Where the folder is, as a teacher would look for it (an absolute path on a disk).
  virtual const std::string& path() const = 0;
  // Creates a new, empty file beside `name`, under a temporary name of the folder's own choosing that no
  // file, folder or link held before.
  virtual CreatedFile createTemporary(const std::string& name) = 0;
  // Gives the file `from` the name `to` in one step, replacing a file or a link at `to` (never writing
  // through the link).
  virtual Status renameOver(const std::string& from, const std::string& to) = 0;
  // Gives the file `from` the name `to` only if nothing holds `to`, in one step, so that a file that
  // another computer saved under that name a moment ago is never replaced; fails with NameTaken if so.
  virtual Status renameNew(const std::string& from, const std::string& to) = 0;
  // Makes the folder's list of names, and so the last rename or removal, safe on the disk.
  virtual Status flushFolder() = 0;
  // Removes the file `name` if it is there.
  virtual void remove(const std::string& name) = 0;
  // What holds `name`, with at most `limit` bytes of a file's beginning.
  virtual StoredFile read(const std::string& name, std::size_t limit) = 0;
  // The names in the folder that begin with `prefix` (hidden ones included; every name for an empty prefix),
  // at most `limit` of them, in no particular order. Nothing is looked at but the names: a save asks for the
  // few names beside its own, whatever the folder's size.
  virtual std::vector<std::string> names(std::string_view prefix, std::size_t limit) = 0;
  // How long ago the file `name` was last changed; nothing when no file holds the name.
  virtual std::optional<std::chrono::seconds> age(const std::string& name) = 0;
};

}  // namespace manyfold
