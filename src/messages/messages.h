#pragma once
// The words the programs say to teachers and administrators (their help, their messages), in the reader's
// language, through gettext's catalogue of the text domain "manyfold". The lesson's own screens, the score
// file and the report's data never pass through here: they are the same in every language.
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace manyfold {

inline constexpr const char* kTextDomain = "manyfold";

// Marks a constant text for the translators' template (po/manyfold.pot) without looking it up; its user
// looks it up with translated() where it is said.
constexpr const char* translatable(const char* text) { return text; }

// `text` in the messages' language, or `text` itself when there is no translation of it.
const char* translated(const char* text);

// `pattern` with each "{}" in turn taken by the next of `values`, so that a translation may put them where
// its sentence needs them.
std::string filled(std::string_view pattern, std::initializer_list<std::string_view> values);

// Takes the messages' language from the environment (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG) or, when
// `language` is given (a setting: "de", "de_AT", ...), from it, and finds the catalogues installed beside
// the program (../share/locale), else those of its build folder (locale/). Only the messages change: numbers,
// dates and characters keep the locale they had.
void useMessageLanguage(std::string_view language = {});

// The language of `available` that an Accept-Language value prefers (weights and "de-AT" for "de" taken
// as HTTP has them), or "" when it prefers none of them: English.
std::string acceptedLanguage(std::string_view acceptLanguage, std::span<const std::string_view> available);

// One language's catalogue read from its .mo file, for a reader whose language is not the program's: a page
// the class server says in the language its Accept-Language asks for, whatever the server's own. It needs no
// locale of that language on the machine, and its threads may share it.
class MessageCatalogue {
 public:
  MessageCatalogue() = default;  // English: every text as it is

  // The catalogue of `language` ("de") where the programs find theirs; English when there is none.
  static MessageCatalogue ofLanguage(std::string_view language);
  // The catalogue of the language an Accept-Language header prefers among those there are, else English.
  static MessageCatalogue forAcceptLanguage(std::string_view acceptLanguage);
  // The catalogue in `moFile`; English when it cannot be read or is not a catalogue.
  static MessageCatalogue fromFile(const std::filesystem::path& moFile, std::string_view language);

  // `text` in the catalogue's language, or `text` itself when it has no translation of it.
  const char* translated(const char* text) const;
  // "de", or "en" for English.
  const std::string& language() const { return language_; }

 private:
  std::string language_ = "en";
  std::unordered_map<std::string, std::string> texts_;
};

// The languages there are catalogues of, where the programs find theirs ("de", ...), English not among them.
std::vector<std::string> cataloguedLanguages();

}  // namespace manyfold
