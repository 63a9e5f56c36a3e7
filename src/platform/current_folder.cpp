#include "platform/current_folder.h"

#include <fstream>

namespace manyfold {

std::optional<std::string> CurrentFolder::replaceFile(const std::string& name, std::string_view bytes) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) return "cannot write " + name;
  return std::nullopt;
}

}  // namespace manyfold
