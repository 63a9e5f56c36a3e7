#pragma once
// The folder the score files go into. It offers only the few file operations that a safe replacement is
// made of, so that the order of steps (temporary file, write, flush, rename, flush the folder) lives in the
// core and is tested there. The real folder lives in platform/; MemoryFolder (beside this file) stands in for it in
// tests.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace manyfold {

// Every failure below is given as a reason in plain words ("No space left on device").

// A file just created in the folder under a temporary name; closed when destroyed, if still open.
class NewFile {
 public:
  virtual ~NewFile() = default;
  virtual const std::string& name() const = 0;
  // Writes all of `bytes` after what was written before.
  virtual std::optional<std::string> write(std::string_view bytes) = 0;
  // Makes what was written safe on the disk, then closes the file.
  virtual std::optional<std::string> flushAndClose() = 0;
};

struct CreatedFile {
  std::unique_ptr<NewFile> file;  // empty when the file could not be created
  std::string failure;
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
  virtual std::optional<std::string> renameOver(const std::string& from, const std::string& to) = 0;
  // Makes the folder's list of names, and so the last rename, safe on the disk.
  virtual std::optional<std::string> flushFolder() = 0;
  // Removes the file `name` if it is there.
  virtual void remove(const std::string& name) = 0;
};

}  // namespace manyfold
