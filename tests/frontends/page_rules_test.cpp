// The page's rules: which program-menu addresses it opens, the still clock's times, the download names.
#include "frontends/web/page_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace manyfold {
namespace {

// An accepted address must come back exactly as it was given, and everything else as no address at
// all. Each refused case breaks one thing: the scheme, the host, the slashes, or a character such
// as a space, a line break or a letter outside ASCII.
TEST(PageRulesTest, OnlyWebAddressesOpenAsTheProgramMenu) {
  struct Case {
    const char* parameter;
    bool opens;
  };
  const Case cases[] = {
      {"http://school.example/menu/", true},
      {"https://school.example/menu/index.html?class=OPA", true},
      {"HTTPS://school.example/", true},
      {"http://127.0.0.1:8000/menu.html", true},
      {"", false},
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {" javascript:alert(1)", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"file:///etc/passwd", false},
      {"vbscript:x", false},
      {"menu.html", false},
      {"//school.example/menu/", false},
      {"http://", false},
      {"http:///menu", false},
      {"https:/school.example/", false},
      {"http://school.example/\njavascript:alert(1)", false},
      {"http://school example/", false},
      {"http://sch\xC3\xB6ol.example/", false},
  };
  for (const Case& testCase : cases) {
    // The expected value is the parameter itself, so an upper-case HTTPS, for example, must not be
    // rewritten.
    const std::optional<std::string> opened =
        testCase.opens ? std::optional<std::string>(testCase.parameter) : std::nullopt;
    EXPECT_EQ(programMenuAddress(testCase.parameter), opened) << testCase.parameter;
  }
}

// The form is strict: a T between date and time, two digits for each part of the time, and either
// no fraction or a point with exactly three digits. Values must exist as well: 29 February passes
// in 2024, a leap year, and is refused in 2025, as are hour 24, minute 60 and second 60.
TEST(PageRulesTest, TheStillClockTakesADateAndATimeToTheMillisecond) {
  using namespace std::chrono;
  // Built from calendar types rather than parsed, so the expected time doesn't depend on the
  // function under test.
  const LocalTime morning = local_days{2026y / March / 9} + 8h + 30min + 15s;
  struct Case {
    const char* parameter;
    std::optional<LocalTime> time;
  };
  const Case cases[] = {
      {"2026-03-09T08:30:15", morning},
      {"2026-03-09T08:30:15.600", morning + 600ms},
      {"2024-02-29T23:59:59.999", local_days{2024y / February / 29} + 23h + 59min + 59s + 999ms},
      {"", std::nullopt},
      {"2026-03-09", std::nullopt},
      {"2026-03-09 08:30:15", std::nullopt},
      {"2026-03-09T08:30:15.6", std::nullopt},
      {"2026-03-09T08:30:15,600", std::nullopt},
      {"2026-13-09T08:30:15", std::nullopt},
      {"2025-02-29T08:30:15", std::nullopt},
      {"2026-03-09T24:00:00", std::nullopt},
      {"2026-03-09T08:60:15", std::nullopt},
      {"2026-03-09T08:30:60", std::nullopt},
      {"2026-03-09T-8:30:15", std::nullopt},
      {"2026-03-09T+8:30:15", std::nullopt},
      {"20x6-03-09T08:30:15", std::nullopt},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(stillClockTime(testCase.parameter), testCase.time) << testCase.parameter;
  }
}

// The whole host name has to match: "127.0.0.1.example" and "localhost.example" only begin like
// this machine's names and are refused. The IPv6 loopback is written in brackets, as it stands in
// an address.
TEST(PageRulesTest, OnlyAPageFromThisMachineTakesAStillClock) {
  struct Case {
    const char* hostName;
    bool fromThisMachine;
  };
  const Case cases[] = {
      {"127.0.0.1", true},
      {"localhost", true},
      {"[::1]", true},
      {"", false},
      {"school.example", false},
      {"127.0.0.1.example", false},
      {"localhost.example", false},
      {"10.0.0.1", false},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(servedFromThisMachine(testCase.hostName), testCase.fromThisMachine) << testCase.hostName;
  }
}

// Only a leading dot matters: ".KVX" gets an underscore in front, while a further dot inside the
// name stays.
TEST(PageRulesTest, ANameThatBrowsersWouldRenameIsDownloadedUnderOneTheyKeep) {
  struct Case {
    const char* fileName;
    const char* download;
  };
  const Case cases[] = {
      {"CBRENAX.KVX", "CBRENAX.KVX"},
      {"BAL.KVX", "BAL.KVX"},
      {".KVX", "_.KVX"},
      {"A.B.KVX", "A.B.KVX"},
  };
  for (const Case& testCase : cases) EXPECT_EQ(downloadName(testCase.fileName), testCase.download) << testCase.fileName;
}

// Each word is matched exactly and on its own. Near misses such as "By-Hand", "yes" and "reduce"
// leave the defaults, and turning one accommodation on leaves the other two alone.
TEST(PageRulesTest, OnlyTheAccommodationsOwnWordsTurnThemOn) {
  struct Case {
    const char* marker;
    const char* extraSlow;
    const char* motion;
    // Empty braces in the table stand for the defaults, with no accommodation turned on.
    Accommodations accommodations;
  };
  const Case cases[] = {
      {"", "", "", {}},
      {"walking", "off", "full", {}},
      {"by-hand", "", "", {.marker = MarkerMode::ByHand}},
      {"", "on", "", {.slowest = SlowestSpeed::ExtraSlow}},
      {"", "", "reduced", {.motion = Motion::Reduced}},
      {"By-Hand", "yes", "reduce", {}},
      {"by-hand", "on", "reduced", {MarkerMode::ByHand, SlowestSpeed::ExtraSlow, Motion::Reduced}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pageAccommodations(c.marker, c.extraSlow, c.motion), c.accommodations)
        << c.marker << " " << c.extraSlow << " " << c.motion;
  }
}

}  // namespace
}  // namespace manyfold
