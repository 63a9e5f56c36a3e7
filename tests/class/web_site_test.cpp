// The lesson's files as the server keeps them: only the lesson's files are found, the gzip form unpacks to the
// file, and Accept-Encoding is read as browsers write it.
#include "class/web_site.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "harness/temporary_folder.h"

namespace {

// Unpacks a whole gzip stream in one call. If inflate stops anywhere but at the stream's end,
// "(not gzip)" comes back, which equals none of the files written here. The output has room for 1
// << 20 = 1048576 bytes, so a test file must stay within that.
std::string gunzip(const std::string& packed) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib accept only a gzip header and trailer; data in zlib's
  // own format would fail here.
  inflateInit2(&stream, 15 + 16);
  std::string plain(1 << 20, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = reinterpret_cast<Bytef*>(plain.data());
  stream.avail_out = static_cast<uInt>(plain.size());
  const int result = inflate(&stream, Z_FINISH);
  plain.resize(stream.total_out);
  inflateEnd(&stream);
  return result == Z_STREAM_END ? plain : "(not gzip)";
}

TEST(WebSiteTest, OnlyTheLessonsFilesAreServedEachWithItsGzipForm) {
  const manyfold::testing::TemporaryFolder folder("site");
  for (const char* name : {"index.html", "manyfold.js", "manyfold.wasm", "manyfold.wasm.js", "manyfold-speech.bin",
                           "service_worker.js", "manifest.webmanifest", "icon-192.png", "icon-512.png", "secret.KVX"}) {
    // Each file holds its own name, so a path served with another file's bytes can be told apart.
    // The temporary stream closes at the end of the statement, before the site is loaded.
    std::ofstream(folder.path() / name) << "contents of " << name << std::string(500, 'x');
  }
  const manyfold::LoadedSite loaded = manyfold::loadWebSite(folder.path());
  ASSERT_TRUE(loaded.site) << loaded.problem;
  struct Case {
    std::string path;
    std::string file;  // empty: nothing is served
  };
  // "/" stands for index.html; otherwise the whole path must match, with exactly one leading slash
  // and none at the end. The two names starting with manyfold.wasm show that a shared beginning is
  // not enough.
  for (const Case& c :
       {Case{"/", "index.html"}, Case{"/index.html", "index.html"}, Case{"/manyfold.wasm", "manyfold.wasm"},
        Case{"/manyfold.wasm.js", "manyfold.wasm.js"}, Case{"/manyfold-speech.bin", "manyfold-speech.bin"},
        Case{"/service_worker.js", "service_worker.js"}, Case{"/manifest.webmanifest", "manifest.webmanifest"},
        Case{"/icon-512.png", "icon-512.png"}, Case{"/secret.KVX", ""}, Case{"/../index.html", ""},
        Case{"index.html", ""}, Case{"//index.html", ""}, Case{"/index.html/", ""}}) {
    const manyfold::SiteFile* file = loaded.site->find(c.path);
    EXPECT_EQ(file ? file->name : "", c.file) << c.path;
    if (file) {
      EXPECT_EQ(gunzip(file->gzipped), file->plain) << c.path;
    }
  }
}

TEST(WebSiteTest, AMissingFileIsNamedAtStart) {
  const manyfold::testing::TemporaryFolder folder("site");
  std::ofstream(folder.path() / "index.html") << "page";
  const manyfold::LoadedSite loaded = manyfold::loadWebSite(folder.path());
  EXPECT_FALSE(loaded.site);
  EXPECT_NE(loaded.problem.find("manyfold.js is missing"), std::string::npos) << loaded.problem;
}

TEST(WebSiteTest, AcceptEncodingIsReadWithItsWeights) {
  struct Case {
    std::string header;
    bool gzip;
  };
  // A weight of zero refuses gzip however many decimals it has, the name is matched in any letter
  // case, and "gzipped" shows that a longer word does not count.
  for (const Case& c :
       {Case{"gzip, deflate, br", true}, Case{"br;q=1.0, GZIP;q=0.5", true}, Case{"", false}, Case{"identity", false},
        Case{"gzip;q=0", false}, Case{"gzip; q=0.000", false}, Case{"x-gzip", true}, Case{"gzipped", false}}) {
    EXPECT_EQ(manyfold::acceptsGzip(c.header), c.gzip) << c.header;
  }
}

}  // namespace

namespace {

// The installed page beside the program's bin/ wins; else the build's page; a package's build names none.
TEST(WebSiteTest, ThePageIsFoundBesideTheProgramElseInTheBuildAndAPackageKnowsOnlyTheInstalledPlace) {
  manyfold::testing::TemporaryFolder scratch("manyfold-site");
  const std::filesystem::path installed = scratch.path() / "usr" / "share" / "manyfold" / "web";
  const std::filesystem::path program = scratch.path() / "usr" / "bin" / "manyfold-class";
  const std::filesystem::path built = scratch.path() / "build-web";
  // Neither folder exists yet, so the build's path is returned without being looked for on disk.
  EXPECT_EQ(manyfold::siteFolderFor(program, built), built);
  EXPECT_EQ(manyfold::siteFolderFor(program, ""), installed);
  std::filesystem::create_directories(installed);
  std::ofstream(installed / "index.html") << "<html>";
  EXPECT_EQ(manyfold::siteFolderFor(program, built), installed);
}

}  // namespace
