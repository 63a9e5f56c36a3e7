#pragma once
// The words the programs say to teachers and administrators (their help, their messages), in the reader's
// language, through gettext's catalogue of the text domain "manyfold". The lesson's own screens, the score
// file and the report's data never pass through here: they are the same in every language.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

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

}  // namespace manyfold
