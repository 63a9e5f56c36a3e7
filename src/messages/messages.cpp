// gettext from the C library, bound to the catalogues beside the program, always handing back UTF-8.
#include "messages/messages.h"

#include <libintl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace manyfold {

namespace {

std::filesystem::path catalogueFolder() {
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) return "/usr/share/locale";
  std::filesystem::path installed = program.parent_path().parent_path() / "share" / "locale";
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

// A .mo file's 32-bit numbers, in the byte order its magic number says; every read is bounds-checked.
class MoFile {
 public:
  explicit MoFile(std::string bytes) : bytes_(std::move(bytes)) {}

  bool readOrder() {
    const std::optional<std::uint32_t> magic = number(0);
    if (magic == kMagic) return true;
    swapped_ = true;
    return number(0) == kMagic;
  }
  std::optional<std::uint32_t> number(std::size_t at) const {
    if (at + 4 > bytes_.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (int index = 0; index < 4; ++index) {
      const auto byte = static_cast<unsigned char>(bytes_[at + (swapped_ ? 3 - index : index)]);
      value |= static_cast<std::uint32_t>(byte) << (8 * index);
    }
    return value;
  }
  // The `index`th string of the table at `table`; a plural's first form only.
  std::optional<std::string> text(std::uint32_t table, std::uint32_t index) const {
    const std::optional<std::uint32_t> length = number(table + 8ULL * index);
    const std::optional<std::uint32_t> offset = number(table + 8ULL * index + 4);
    if (!length || !offset || std::uint64_t{*offset} + *length > bytes_.size()) return std::nullopt;
    const std::string whole = bytes_.substr(*offset, *length);
    return whole.substr(0, whole.find('\0'));
  }

 private:
  static constexpr std::uint32_t kMagic = 0x950412de;
  std::string bytes_;
  bool swapped_ = false;
};

}  // namespace

MessageCatalogue MessageCatalogue::ofLanguage(std::string_view language) {
  const std::string name(language);
  if (name.empty() || name.find('/') != std::string::npos || name.starts_with('.')) return {};
  return fromFile(catalogueFolder() / name / "LC_MESSAGES" / (std::string(kTextDomain) + ".mo"), language);
}

MessageCatalogue MessageCatalogue::forAcceptLanguage(std::string_view acceptLanguage) {
  const std::vector<std::string> languages = cataloguedLanguages();
  const std::vector<std::string_view> available(languages.begin(), languages.end());
  return ofLanguage(acceptedLanguage(acceptLanguage, available));
}

MessageCatalogue MessageCatalogue::fromFile(const std::filesystem::path& moFile, std::string_view language) {
  constexpr std::size_t kLargestCatalogue = 4 << 20;
  std::ifstream in(moFile, std::ios::binary);
  std::string bytes(kLargestCatalogue, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  MoFile file(std::move(bytes));
  if (!file.readOrder()) return {};
  const std::optional<std::uint32_t> count = file.number(8);
  const std::optional<std::uint32_t> originals = file.number(12);
  const std::optional<std::uint32_t> translations = file.number(16);
  if (!count || !originals || !translations) return {};
  MessageCatalogue catalogue;
  for (std::uint32_t index = 0; index < *count; ++index) {
    std::optional<std::string> original = file.text(*originals, index);
    std::optional<std::string> translation = file.text(*translations, index);
    if (!original || !translation) return {};
    if (!original->empty() && !translation->empty())
      catalogue.texts_.emplace(std::move(*original), std::move(*translation));
  }
  catalogue.language_ = std::string(language);
  return catalogue;
}

const char* MessageCatalogue::translated(const char* text) const {
  const auto found = texts_.find(text);
  return found == texts_.end() ? text : found->second.c_str();
}

std::vector<std::string> cataloguedLanguages() {
  std::vector<std::string> languages;
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(catalogueFolder(), failure)) {
    if (std::filesystem::exists(entry.path() / "LC_MESSAGES" / (std::string(kTextDomain) + ".mo"), failure))
      languages.push_back(entry.path().filename().string());
  }
  std::ranges::sort(languages);
  return languages;
}

const char* translated(const char* text) { return ::dgettext(kTextDomain, text); }

std::string filled(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string result;
  const auto* value = values.begin();
  for (std::size_t at = 0; at < pattern.size(); ++at) {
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
    if (weight <= bestWeight) continue;
    const std::string primary = tag.substr(0, tag.find('-'));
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
