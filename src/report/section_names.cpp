// Section names from settings and files: each setting checked whole before it names anything.
#include "report/section_names.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace manyfold {

namespace {

// The reader asks for one byte more than this, so that a file of exactly 65536 bytes is taken and
// any longer one is known to be too long without reading the rest.
constexpr std::size_t kFileLimit = std::size_t{64} * 1024;

// The carriage return is dropped at the end only, so that files with Windows line ends read the
// same. The result is a view into the caller's text, which has to outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Compares in upper case and gives kClassSections.size() for a section it does not know, so a
// caller must test the index before using it. The cast to unsigned char is needed because
// toupper() is undefined for negative values.
std::size_t sectionIndex(std::string_view section) {
  std::string upper(section);
  for (char& letter : upper) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (std::size_t index = 0; index < kClassSections.size(); ++index) {
    if (kClassSections[index] == upper) return index;
  }
  return kClassSections.size();
}

}  // namespace

bool SectionNames::empty() const {
  return std::ranges::all_of(names, [](const std::string& name) { return name.empty(); });
}

// `names` is written in the last step only, so a refused setting leaves it as it was. A later
// setting for the same section replaces the earlier one.
Status nameSection(SectionNames& names, std::string_view setting) {
  // The first "=" splits the setting, so the name may hold others: "opa = 7=B" names OPA "7=B".
  const std::size_t equals = setting.find('=');
  if (equals == std::string_view::npos) {
    return {ResultCode::Refused, "a section is named as OPA=7B, not " + std::string(setting)};
  }
  const std::string_view section = trimmed(setting.substr(0, equals));
  const std::string_view name = trimmed(setting.substr(equals + 1));
  const std::size_t index = sectionIndex(section);
  if (index == kClassSections.size()) {
    return {ResultCode::Refused, "sign-in takes the sections OPA to OPF, not " + std::string(section)};
  }
  if (name.empty()) return {ResultCode::Refused, "the name of " + std::string(kClassSections[index]) + " is empty"};
  if (name.size() > kSectionNameLimit) {
    return {ResultCode::Refused, "the name of " + std::string(kClassSections[index]) + " is longer than " +
                                     std::to_string(kSectionNameLimit) + " characters"};
  }
  for (char character : name) {
    const auto code = static_cast<unsigned char>(character);
    // Tested as unsigned, so that bytes from 0x80 up are not taken for control characters. A tab
    // inside the name is refused here; at its ends it has already been trimmed.
    if (code < 0x20 || code == 0x7f) {
      return {ResultCode::Refused, "the name of " + std::string(kClassSections[index]) + " holds a control character"};
    }
  }
  names.names[index] = std::string(name);
  return Status::success();
}

// The names are gathered in a local object, so a line that is refused gives the caller the message
// and none of the names read before it.
Result<SectionNames> readSectionNamesText(std::string_view text, std::string_view fileName) {
  SectionNames names;
  int number = 0;
  while (!text.empty()) {
    // Counted before blank lines and comments are passed over, so that the number in a message is
    // the line's place in the file.
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    // Without a newline the rest of the text is the last line. Adding 1 to npos would wrap to 0,
    // remove nothing and loop for ever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    const Status named = nameSection(names, line);
    if (!named) {
      return {ResultCode::Refused, std::string(fileName) + ", line " + std::to_string(number) + ": " + named.message()};
    }
  }
  return names;
}

Result<SectionNames> readSectionNamesFile(const std::filesystem::path& file) {
  std::error_code failure;
  const auto status = std::filesystem::status(file, failure);
  // Asked before the error code, which status() may set for a missing file too; a missing file is
  // no failure here.
  if (status.type() == std::filesystem::file_type::not_found) return SectionNames{};
  if (failure) return {ResultCode::Failed, file.string() + ": " + failure.message()};
  if (!std::filesystem::is_regular_file(status)) return {ResultCode::Refused, file.string() + ": not a plain file"};
  std::ifstream in(file, std::ios::binary);
  std::string text(kFileLimit + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return {ResultCode::Failed, file.string() + ": cannot be read"};
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kFileLimit) return {ResultCode::TooLarge, file.string() + ": larger than 64 KB"};
  return readSectionNamesText(text, file.string());
}

// Empty both for an unknown section and for one without a name. The view points into `names`, so
// it must not outlive that object or a change to it.
std::string_view sectionName(const SectionNames& names, std::string_view section) {
  const std::size_t index = sectionIndex(section);
  return index < names.names.size() ? std::string_view(names.names[index]) : std::string_view();
}

std::string shownSection(const SectionNames& names, std::string_view section) {
  const std::string_view name = sectionName(names, section);
  return std::string(name.empty() ? section : name);
}

std::string sectionNamesText(const SectionNames& names) {
  std::string text;
  for (std::size_t index = 0; index < kClassSections.size(); ++index) {
    if (names.names[index].empty()) continue;
    text += (text.empty() ? "" : ", ") + std::string(kClassSections[index]) + " = " + names.names[index];
  }
  return text;
}

}  // namespace manyfold
