// Reading the page's files and compressing them with zlib's deflate in its gzip wrapping.
#include "class/web_site.h"

#include <nettle/base64.h>
#include <nettle/sha2.h>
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

// The whole of the site: loadWebSite needs every one of these files, and WebSite::find can answer
// with no other. A new file of the lesson must be entered here, and the array's size raised with
// it.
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

// 15 stands for a window of 32 KB; adding 16 tells zlib to write a gzip header and trailer instead
// of its own.
constexpr int kGzipWindowBits = 15 + 16;  // deflate's largest window, in the gzip wrapping
constexpr int kMemoryLevel = 9;

// Gives nothing when the file cannot be opened or read. An empty file gives an empty string, which
// loadWebSite turns down as well.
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
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 127 can be.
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
  // Without a semicolon, substr up to npos takes the whole coding.
  const std::string name = lowered(trimmed(coding.substr(0, semicolon)));
  if (name != "gzip" && name != "x-gzip") return false;
  if (semicolon == std::string_view::npos) return true;
  const std::string parameters = lowered(coding.substr(semicolon + 1));
  const std::size_t weight = parameters.find("q=");
  if (weight == std::string::npos) return true;
  const std::string_view value = trimmed(std::string_view(parameters).substr(weight + 2));
  // A weight of zero is written with nothing but zeros and a dot, so any other character means
  // gzip is welcome: "0.000" finds none and refuses, "0.5" finds the 5 and accepts.
  return value.find_first_not_of("0.") != std::string_view::npos;
}

std::array<std::uint8_t, SHA256_DIGEST_SIZE> sha256(std::string_view bytes) {
  sha256_ctx context{};
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context, digest.size(), digest.data());
  return digest;
}

std::string etagOf(std::string_view bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string tag = "\"";
  for (const std::uint8_t byte : sha256(bytes)) {
    // The tag starts with its quote, at size 1, and grows by two digits a byte; after 16 bytes it
    // is 33 long and the loop ends. So it holds the first 32 hex digits of the hash between
    // quotes, 34 characters in all.
    if (tag.size() > 32) break;
    tag += kDigits[byte >> 4U];
    tag += kDigits[byte & 0xFU];
  }
  return tag + "\"";
}

// The contents of every `<tag>...</tag>` block of `html` that has no attribute (so no src=).
std::vector<std::string_view> inlineBlocks(std::string_view html, std::string_view tag) {
  // The views point into `html`, so they hold only as long as that text does.
  std::vector<std::string_view> blocks;
  const std::string open = "<" + std::string(tag) + ">";
  const std::string close = "</" + std::string(tag) + ">";
  for (std::size_t at = html.find(open); at != std::string_view::npos; at = html.find(open, at + 1)) {
    const std::size_t start = at + open.size();
    const std::size_t end = html.find(close, start);
    // A block without its closing tag ends the search and is not listed.
    if (end == std::string_view::npos) break;
    blocks.push_back(html.substr(start, end - start));
  }
  return blocks;
}

}  // namespace

// Gives a hash source as a Content-Security-Policy writes it. The 32 bytes of the digest become 44
// base64 characters, the exact length reserved, as base64_encode_raw writes no end mark.
std::string sha256Source(std::string_view bytes) {
  const auto digest = sha256(bytes);
  std::string encoded(BASE64_ENCODE_RAW_LENGTH(digest.size()), '\0');
  base64_encode_raw(reinterpret_cast<char*>(encoded.data()), digest.size(), digest.data());
  return "'sha256-" + encoded + "'";
}

// Allows the page's inline blocks by their hashes instead of by 'unsafe-inline'. The browser
// hashes the exact text between the tags, spaces and line breaks included, so the policy must be
// made from the same bytes that are served. 'wasm-unsafe-eval' lets the page compile its
// WebAssembly.
std::string studentPagePolicy(std::string_view html) {
  std::string scripts = "script-src 'self' 'wasm-unsafe-eval'";
  for (const std::string_view block : inlineBlocks(html, "script")) scripts += " " + sha256Source(block);
  std::string styles = "style-src 'self'";
  for (const std::string_view block : inlineBlocks(html, "style")) styles += " " + sha256Source(block);
  return "default-src 'self'; " + scripts + "; " + styles +
         "; img-src 'self' data: blob:; worker-src 'self'; manifest-src 'self'; base-uri 'none'; form-action 'none'; "
         "object-src 'none'; frame-ancestors 'none'";
}

// Compares the path with the names loaded at start and never goes to the disk for a request. The
// pointer leads into `files`, so it holds only while that list is unchanged.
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
  // deflateBound gives the largest size the result can have, so one call with Z_FINISH is enough
  // and no loop is needed.
  std::string packed(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  const int result = deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  // Anything but a finished stream gives an empty string, the same sign of failure as above.
  return result == Z_STREAM_END ? packed : std::string{};
}

// Takes the list apart at its commas: for "br, gzip;q=0.5" the first round sees "br", the second "
// gzip;q=0.5", which is accepted. An empty header gives false, and so does "*", which is not read
// as gzip.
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
    // The first file that is missing or empty ends the load, so there is never a site with a part
    // left out.
    if (!bytes || bytes->empty()) {
      return {std::nullopt, "the browser lesson's file " + (folder / entry.name).string() +
                                " is missing (make web builds it, make install installs it)"};
    }
    // The packed form, the tag and the policy are all made from the bytes before these are moved
    // into the list below; after the move there would be nothing left to read.
    std::string gzipped = gzipBytes(*bytes);
    std::string etag = etagOf(*bytes);
    if (entry.name == "index.html") site.pagePolicy = studentPagePolicy(*bytes);
    site.files.push_back({std::string(entry.name), std::string(entry.contentType), std::move(*bytes),
                          std::move(gzipped), std::move(etag)});
  }
  return {std::move(site), {}};
}

// For a program at /usr/local/bin/NAME the installed site is /usr/local/share/manyfold/web, and it
// wins when its index.html is there. Otherwise the built site is used; if that has no path, the
// installed folder is returned unchecked, and loadWebSite then names the missing file. The error
// code keeps a failed look at the disk from throwing.
std::filesystem::path siteFolderFor(const std::filesystem::path& program, const std::filesystem::path& builtSite) {
  std::filesystem::path installed = program.parent_path().parent_path() / "share" / "manyfold" / "web";
  std::error_code missing;
  if (builtSite.empty() || std::filesystem::is_regular_file(installed / "index.html", missing)) return installed;
  return builtSite;
}

}  // namespace manyfold
