// The program menu's address, the still clock's time and the download name, checked and made here.
#include "frontends/web/page_rules.h"

#include <cctype>
#include <charconv>

namespace manyfold {

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (std::size_t index = 0; index < start.size(); ++index) {
    // tolower is undefined for a negative char, hence the cast.
    if (std::tolower(static_cast<unsigned char>(text[index])) != start[index]) return false;
  }
  return true;
}

// The digits of `text` from `offset` on, exactly `count` of them.
std::optional<int> digitsAt(std::string_view text, std::size_t offset, std::size_t count) {
  if (offset + count > text.size()) return std::nullopt;
  int value = 0;
  const char* first = text.data() + offset;
  const auto [end, error] = std::from_chars(first, first + count, value);
  // from_chars stops at the first character that is no digit and accepts a minus, so "3x" is
  // caught by `end` and "-5" by its sign. No result is ever negative.
  if (error != std::errc{} || end != first + count || *first == '-' || *first == '+') return std::nullopt;
  return value;
}

// `text` must be at least as long as `pattern`, as nothing here checks it. A '#' place passes
// whatever it holds; digitsAt judges it later.
bool hasSeparators(std::string_view text, std::string_view pattern) {
  for (std::size_t index = 0; index < pattern.size(); ++index) {
    if (pattern[index] != '#' && text[index] != pattern[index]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> programMenuAddress(std::string_view parameter) {
  // Spaces and control characters are refused, as browsers would drop some of them before the scheme.
  for (const char character : parameter) {
    const auto code = static_cast<unsigned char>(character);
    // Bytes from 127 up are refused too, so a non-ASCII address must come percent-encoded.
    if (code <= ' ' || code >= 127) return std::nullopt;
  }
  for (const std::string_view scheme : {"http://", "https://"}) {
    const bool hostFollows = parameter.size() > scheme.size() && parameter[scheme.size()] != '/';
    if (startsWithIgnoringCase(parameter, scheme) && hostFollows) return std::string(parameter);
  }
  return std::nullopt;
}

std::optional<LocalTime> stillClockTime(std::string_view parameter) {
  constexpr std::string_view kPattern = "####-##-##T##:##:##";
  // The pattern has 19 characters and a fraction adds 4, so only 19 or 23 pass. This keeps the
  // fixed offsets below inside the text.
  if (parameter.size() != kPattern.size() && parameter.size() != kPattern.size() + 4) return std::nullopt;
  if (!hasSeparators(parameter, kPattern)) return std::nullopt;
  const auto year = digitsAt(parameter, 0, 4);
  const auto month = digitsAt(parameter, 5, 2);
  const auto day = digitsAt(parameter, 8, 2);
  const auto hours = digitsAt(parameter, 11, 2);
  const auto minutes = digitsAt(parameter, 14, 2);
  const auto seconds = digitsAt(parameter, 17, 2);
  // Zero stands for a fraction left out; nullopt marks one that is malformed.
  std::optional<int> milliseconds = 0;
  if (parameter.size() > kPattern.size()) {
    milliseconds = parameter[kPattern.size()] == '.' ? digitsAt(parameter, kPattern.size() + 1, 3) : std::nullopt;
  }
  if (!year || !month || !day || !hours || !minutes || !seconds || !milliseconds) return std::nullopt;
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{*year}, std::chrono::month(static_cast<unsigned>(*month)),
                            std::chrono::day(static_cast<unsigned>(*day))};
  // ok() refuses dates such as month 13 or 30 February before they are converted to days.
  if (!date.ok() || *hours > 23 || *minutes > 59 || *seconds > 59) return std::nullopt;
  return local_days{date} + std::chrono::hours{*hours} + std::chrono::minutes{*minutes} +
         std::chrono::seconds{*seconds} + std::chrono::milliseconds{*milliseconds};
}

// The match is exact, so a name with a port, such as "localhost:8000", is refused.
bool servedFromThisMachine(std::string_view hostName) {
  return hostName == "127.0.0.1" || hostName == "localhost" || hostName == "[::1]";
}

Accommodations pageAccommodations(std::string_view marker, std::string_view extraSlow, std::string_view motion) {
  return {.marker = marker == "by-hand" ? MarkerMode::ByHand : MarkerMode::Walking,
          .slowest = extraSlow == "on" ? SlowestSpeed::ExtraSlow : SlowestSpeed::Slow,
          .motion = motion == "reduced" ? Motion::Reduced : Motion::Full};
}

// BrowserFolder::renameOver keeps the file under this name too.
std::string downloadName(std::string_view fileName) {
  // Appended rather than "_" + name, which GCC 12 misreads as an overlapping copy (-Wrestrict).
  std::string name = fileName.starts_with('.') ? "_" : "";
  name += fileName;
  return name;
}

}  // namespace manyfold
