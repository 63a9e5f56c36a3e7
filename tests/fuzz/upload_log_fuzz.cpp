// The class server's upload log as the report reads it, on arbitrary bytes: it never crashes, and every
// file it names is one of the class folder's or of its earlier/, with times of the server's form.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "report/upload_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace manyfold;
  const UploadLog log = parseUploadLog(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [file, run] : log.runOfFile) {
    std::string_view name = file;
    if (name.starts_with("earlier/")) name.remove_prefix(8);
    fuzz::check(!name.empty() && name.find('/') == std::string_view::npos && name != "..", "a name out of the folder");
    fuzz::check(run.firstSeen.size() == 20 && run.lastUpload.size() == 20, "a time not of the server's form");
  }
  return 0;
}
