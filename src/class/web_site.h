#pragma once
// The browser lesson's files (the page, its code, its recorded words, its service worker, manifest and icons),
// read once at start and compressed once, so that thirty tablets loading the page at the same moment cost the
// server no more than copying bytes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace manyfold {

struct SiteFile {
  std::string name;  // "index.html", ...
  std::string contentType;
  std::string plain;
  std::string gzipped;
  std::string etag;  // a digest of the bytes made at start, quoted as HTTP has it: a reload gets 304
};

struct WebSite {
  std::vector<SiteFile> files;
  // The students' page's Content-Security-Policy: its own origin only, its inline scripts and styles by
  // their digests, WebAssembly, its service worker and manifest allowed, never framed.
  std::string pagePolicy;
  // The file served at `path` ("/" is the page itself), or nothing: no other path is ever served.
  const SiteFile* find(std::string_view path) const;
};

struct LoadedSite {
  std::optional<WebSite> site;
  std::string problem;
};

// Reads and compresses the lesson's files of `folder`; a missing or unreadable one is the problem.
LoadedSite loadWebSite(const std::filesystem::path& folder);

// The policy for a page whose inline <script> and <style> blocks are those of `html`.
std::string studentPagePolicy(std::string_view html);

// "sha256-" and the base64 of the SHA-256 digest of `bytes`, as a policy names an inline block.
std::string sha256Source(std::string_view bytes);

// `bytes` in gzip's format, at the best compression.
std::string gzipBytes(std::string_view bytes);

// Whether an Accept-Encoding value accepts gzip (not "gzip;q=0").
bool acceptsGzip(std::string_view acceptEncoding);

// Where the program finds the page: share/manyfold/web beside the bin/ folder it was installed in, else
// the build's page folder given at build time (none in a package's build).
std::filesystem::path siteFolderFor(const std::filesystem::path& program, const std::filesystem::path& builtSite);

}  // namespace manyfold
