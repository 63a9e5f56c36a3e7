// gettext from the C library, bound to the catalogues beside the program, always handing back UTF-8.
#include "messages/messages.h"

#include <libintl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace manyfold {

namespace {

// Follows the link to the program's own file, so the current folder plays no part: a program at
// /opt/m/bin/p looks in /opt/m/share/locale first, then takes /opt/m/bin/locale. Only when the
// link cannot be read is the system's folder taken.
std::filesystem::path catalogueFolder() {
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) return "/usr/share/locale";
  std::filesystem::path installed = program.parent_path().parent_path() / "share" / "locale";
  // A share/locale folder may exist without these catalogues, so the German one is the sign that
  // they are installed. An error while looking counts as not there.
  if (std::filesystem::is_directory(installed / "de" / "LC_MESSAGES", failure)) return installed;
  return program.parent_path() / "locale";
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string lowered(std::string_view text) {
  std::string result(text);
  // std::tolower is undefined for a negative char, hence the unsigned parameter.
  std::ranges::transform(result, result.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// "q=0.8" as thousandths; a missing weight is 1, a wrong one 0.
int weightOf(std::string_view parameters) {
  const std::size_t q = parameters.find("q=");
  if (q == std::string_view::npos) return 1000;
  const std::string_view number = trimmed(parameters.substr(q + 2));
  double weight = 0;
  const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), weight);
  if (failure != std::errc{} || weight < 0 || weight > 1) return 0;
  return static_cast<int>(std::lround(weight * 1000));
}

}  // namespace

const char* translated(const char* text) { return ::dgettext(kTextDomain, text); }

std::string filled(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string result;
  const auto* value = values.begin();
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    // Values are copied in without being scanned, so a "{}" inside one stays as text. Spare values
    // are dropped, and a "{}" with no value left is kept: "{} of {}" with only "a" gives "a of
    // {}".
    if (pattern.substr(at, 2) == "{}" && value != values.end()) {
      result += *value++;
      ++at;
    } else {
      result += pattern[at];
    }
  }
  return result;
}

void useMessageLanguage(std::string_view language) {
  const char* messages = std::setlocale(LC_MESSAGES, "");
  if (!language.empty()) ::setenv("LANGUAGE", std::string(language).c_str(), 1);
  // gettext passes LANGUAGE by in the plain C locale; C.UTF-8 stands in for it, with the same messages.
  const char* language_ = std::getenv("LANGUAGE");
  // setlocale gives null when the environment names a locale the system lacks, and the old one
  // then stays; that case is treated like plain C.
  if ((messages == nullptr || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0) &&
      language_ != nullptr && *language_ != '\0') {
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  }
  ::bindtextdomain(kTextDomain, catalogueFolder().c_str());
  ::bind_textdomain_codeset(kTextDomain, "UTF-8");
}

std::string acceptedLanguage(std::string_view acceptLanguage, std::span<const std::string_view> available) {
  std::string best;
  int bestWeight = 0;
  while (!acceptLanguage.empty()) {
    const std::size_t comma = acceptLanguage.find(',');
    const std::string_view entry = acceptLanguage.substr(0, comma);
    acceptLanguage = comma == std::string_view::npos ? std::string_view{} : acceptLanguage.substr(comma + 1);
    const std::size_t semicolon = entry.find(';');
    const std::string tag = lowered(trimmed(entry.substr(0, semicolon)));
    const int weight = semicolon == std::string_view::npos ? 1000 : weightOf(entry.substr(semicolon + 1));
    // Strictly greater is needed, so the first of equal weights wins and a weight of 0 is never
    // taken.
    if (weight <= bestWeight) continue;
    const std::string primary = tag.substr(0, tag.find('-'));
    // English counts without being in `available`: it clears the choice but keeps its weight, so
    // "de;q=0.5, en;q=0.8, fr;q=0.6" ends as "" even when de and fr are available.
    if (primary == "en") {
      best.clear();
      bestWeight = weight;
    }
    for (std::string_view language : available) {
      if (primary == language) {
        best = language;
        bestWeight = weight;
      }
    }
  }
  return best;
}

}  // namespace manyfold
