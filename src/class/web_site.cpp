// Reading the page's files and compressing them with zlib's deflate in its gzip wrapping.
#include "class/web_site.h"

#include <zlib.h>

#include <array>
#include <cctype>
#include <fstream>
#include <sstream>

namespace manyfold {

namespace {

struct SiteEntry {
  std::string_view name;
  std::string_view contentType;
};

constexpr std::array<SiteEntry, 9> kSiteFiles{{
    {"index.html", "text/html; charset=utf-8"},
    {"manyfold.js", "text/javascript; charset=utf-8"},
    {"manyfold.wasm", "application/wasm"},
    {"manyfold.wasm.js", "text/javascript; charset=utf-8"},
    {"manyfold-speech.bin", "application/octet-stream"},  // the recorded words, fetched when the lesson speaks
    {"service_worker.js", "text/javascript; charset=utf-8"},
    {"manifest.webmanifest", "application/manifest+json"},
    {"icon-192.png", "image/png"},
    {"icon-512.png", "image/png"},
}};

constexpr int kGzipWindowBits = 15 + 16;  // deflate's largest window, in the gzip wrapping
constexpr int kMemoryLevel = 9;

std::optional<std::string> readWhole(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return std::move(bytes).str();
}

std::string lowered(std::string_view text) {
  std::string lower(text);
  for (char& letter : lower) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  return lower;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether one coding of an Accept-Encoding list ("gzip;q=0.5") names gzip with a weight above zero.
bool namesGzip(std::string_view coding) {
  const std::size_t semicolon = coding.find(';');
  const std::string name = lowered(trimmed(coding.substr(0, semicolon)));
  if (name != "gzip" && name != "x-gzip") return false;
  if (semicolon == std::string_view::npos) return true;
  const std::string parameters = lowered(coding.substr(semicolon + 1));
  const std::size_t weight = parameters.find("q=");
  if (weight == std::string::npos) return true;
  const std::string_view value = trimmed(std::string_view(parameters).substr(weight + 2));
  return value.find_first_not_of("0.") != std::string_view::npos;
}

}  // namespace

const SiteFile* WebSite::find(std::string_view path) const {
  if (path == "/") path = "/index.html";
  if (!path.starts_with('/')) return nullptr;
  path.remove_prefix(1);
  for (const SiteFile& file : files) {
    if (file.name == path) return &file;
  }
  return nullptr;
}

std::string gzipBytes(std::string_view bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return {};
  }
  std::string packed(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  const int result = deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END ? packed : std::string{};
}

bool acceptsGzip(std::string_view acceptEncoding) {
  while (!acceptEncoding.empty()) {
    const std::size_t comma = acceptEncoding.find(',');
    if (namesGzip(acceptEncoding.substr(0, comma))) return true;
    if (comma == std::string_view::npos) break;
    acceptEncoding.remove_prefix(comma + 1);
  }
  return false;
}

LoadedSite loadWebSite(const std::filesystem::path& folder) {
  WebSite site;
  for (const SiteEntry& entry : kSiteFiles) {
    std::optional<std::string> bytes = readWhole(folder / entry.name);
    if (!bytes || bytes->empty()) {
      return {std::nullopt, "the browser lesson's file " + (folder / entry.name).string() +
                                " is missing (make web builds it, make install installs it)"};
    }
    std::string gzipped = gzipBytes(*bytes);
    site.files.push_back(
        {std::string(entry.name), std::string(entry.contentType), std::move(*bytes), std::move(gzipped)});
  }
  return {std::move(site), {}};
}

std::filesystem::path siteFolderFor(const std::filesystem::path& program, const std::filesystem::path& builtSite) {
  std::filesystem::path installed = program.parent_path().parent_path() / "share" / "manyfold" / "web";
  std::error_code missing;
  if (builtSite.empty() || std::filesystem::is_regular_file(installed / "index.html", missing)) return installed;
  return builtSite;
}

}  // namespace manyfold
