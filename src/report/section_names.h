#pragma once
// The school's own names for the class sections. Sign-in takes the sections OPA to OPF only; a teacher
// gives each of their classes one of them and names it here ("OPA = 7B"), and the report and the class
// server show the name beside it. The names come from a setting ("OPA=7B", the report's --section-name and
// the class server's) or from a file of such lines, which the class folder may hold for both to share.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "bank/records.h"
#include "seams/result.h"

namespace manyfold {

// The file in the class folder that names its sections, read by the report and the class server.
inline constexpr std::string_view kSectionNamesFile = "section-names.conf";
// A section's name is at most this long.
inline constexpr std::size_t kSectionNameLimit = 24;
// The sections sign-in takes are bank/records.h's kClassSections.

struct SectionNames {
  std::array<std::string, kClassSections.size()> names;  // by section, OPA first; empty when not named
  bool empty() const;
  friend bool operator==(const SectionNames&, const SectionNames&) = default;
};

// Names a section from a setting "OPA=7B" (blanks around either side are dropped, the section may be
// written in lower case). Refused: another section than OPA to OPF, an empty name, a name longer than
// kSectionNameLimit or holding a control character.
Status nameSection(SectionNames& names, std::string_view setting);

// The names of a file's text: a setting a line, blank lines and lines starting with "#" passed over. The
// first line that cannot be read is named in the message ("section-names.conf, line 3: ...").
Result<SectionNames> readSectionNamesText(std::string_view text, std::string_view fileName);

// The same from the disk; a file that is not there names nothing. At most 64 KB is read.
Result<SectionNames> readSectionNamesFile(const std::filesystem::path& file);

// The name of the section, or empty.
std::string_view sectionName(const SectionNames& names, std::string_view section);

// The section as the report shows it: its name when it has one ("7B"), else itself ("OPA").
std::string shownSection(const SectionNames& names, std::string_view section);

// "OPA = 7B, OPC = 7D", the named sections in order; empty when none is.
std::string sectionNamesText(const SectionNames& names);

}  // namespace manyfold
