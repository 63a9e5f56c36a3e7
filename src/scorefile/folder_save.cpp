// The order of a safe replacement: temporary file, write, flush, rename over, flush the folder; the
// temporary file is removed after any failure before the rename. The check of a folder takes the first step
// of a save and undoes it.
#include "scorefile/folder_save.h"

namespace manyfold {

namespace {
constexpr const char* kNotFlushed = "the new file is in place but may not survive a power cut: ";
}  // namespace

Status checkFileName(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return {ResultCode::Refused, "a file name may not hold \"/\""};
  if (name.find('\0') != std::string_view::npos) {
    return {ResultCode::Refused, "a file name may not hold a NUL character"};
  }
  if (name.empty() || name == "." || name == "..") {
    std::string problem = "\"";
    problem.append(name).append("\" is not a file name");
    return {ResultCode::Refused, problem};
  }
  return Status::success();
}

namespace {
enum class Taken { Replace, Refuse };

Status putInFolder(ScoreFolder& folder, const std::string& name, std::string_view bytes, Taken taken) {
  if (Status named = checkFileName(name); !named) return named;
  CreatedFile created = folder.createTemporary(name);
  if (!created) return created.status();
  std::unique_ptr<NewFile>& file = created.value();
  const std::string temporaryName = file->name();
  Status done = file->write(bytes);
  if (done) done = file->flushAndClose();
  if (done) {
    done = taken == Taken::Replace ? folder.renameOver(temporaryName, name) : folder.renameNew(temporaryName, name);
  }
  if (!done) {
    file.reset();  // closed before it is removed
    folder.remove(temporaryName);
    return done;
  }
  // The new file is whole under its name by now; only a power cut could still take the rename back.
  if (Status flushed = folder.flushFolder(); !flushed) return {flushed.code(), kNotFlushed + flushed.message()};
  return Status::success();
}
}  // namespace

Status replaceInFolder(ScoreFolder& folder, const std::string& name, std::string_view bytes) {
  return putInFolder(folder, name, bytes, Taken::Replace);
}

Status addToFolder(ScoreFolder& folder, const std::string& name, std::string_view bytes) {
  return putInFolder(folder, name, bytes, Taken::Refuse);
}

Status checkFolderTakesFiles(ScoreFolder& folder) {
  CreatedFile created = folder.createTemporary("manyfold-check");
  if (!created) return created.status();
  const std::string temporaryName = created.value()->name();
  created.value().reset();  // closed before it is removed
  folder.remove(temporaryName);
  return Status::success();
}

}  // namespace manyfold
