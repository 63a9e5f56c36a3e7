// The order of a safe replacement: temporary file, write, flush, rename over, flush the folder; the
// temporary file is removed after any failure before the rename. The check of a folder takes the first step
// of a save and undoes it.
#include "scorefile/folder_save.h"

namespace manyfold {

namespace {
constexpr const char* kNotFlushed = "the new file is in place but may not survive a power cut: ";
}  // namespace

std::optional<std::string> fileNameProblem(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return "a file name may not hold \"/\"";
  if (name.find('\0') != std::string_view::npos) return "a file name may not hold a NUL character";
  if (name.empty() || name == "." || name == "..") {
    std::string problem = "\"";
    problem.append(name).append("\" is not a file name");
    return problem;
  }
  return std::nullopt;
}

namespace {
enum class Taken { Replace, Refuse };

std::optional<std::string> putInFolder(ScoreFolder& folder, const std::string& name, std::string_view bytes,
                                       Taken taken) {
  if (auto problem = fileNameProblem(name)) return problem;
  CreatedFile created = folder.createTemporary(name);
  if (!created.file) return created.failure;
  const std::string temporaryName = created.file->name();
  std::optional<std::string> failure = created.file->write(bytes);
  if (!failure) failure = created.file->flushAndClose();
  if (!failure) {
    failure = taken == Taken::Replace ? folder.renameOver(temporaryName, name) : folder.renameNew(temporaryName, name);
  }
  if (failure) {
    created.file.reset();  // closed before it is removed
    folder.remove(temporaryName);
    return failure;
  }
  // The new file is whole under its name by now; only a power cut could still take the rename back.
  if (auto unflushed = folder.flushFolder()) return kNotFlushed + *unflushed;
  return std::nullopt;
}
}  // namespace

std::optional<std::string> replaceInFolder(ScoreFolder& folder, const std::string& name, std::string_view bytes) {
  return putInFolder(folder, name, bytes, Taken::Replace);
}

std::optional<std::string> addToFolder(ScoreFolder& folder, const std::string& name, std::string_view bytes) {
  return putInFolder(folder, name, bytes, Taken::Refuse);
}

std::optional<std::string> folderSaveProblem(ScoreFolder& folder) {
  CreatedFile created = folder.createTemporary("manyfold-check");
  if (!created.file) return created.failure;
  const std::string temporaryName = created.file->name();
  created.file.reset();  // closed before it is removed
  folder.remove(temporaryName);
  return std::nullopt;
}

}  // namespace manyfold
