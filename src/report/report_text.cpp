// The shared texts of the report.
#include "report/report_text.h"

#include <vector>

namespace manyfold {

namespace {
// Turns the report's raw 8-bit text and its counts into the short phrases the outputs show. utf8Of
// does the one conversion, and Controls picks whether control characters pass through or become
// "?"; htmlText adds escaping on top of the second form. The phrase builders rest on each other,
// tallies on shownAnswer and the summary on filesText and counted. They copy answers and names
// byte for byte, so their results still need converting before display.
enum class Controls { Kept, Shown };

// Bytes below 0x80 stay single and the others become two: 0xE9 gives 0xC3 (0xC0 with the top two
// bits, 3) and 0xA9 (0x80 with the low six, 0x29). Converting text that is already UTF-8 would
// encode it twice.
std::string utf8Of(std::string_view bytes, Controls controls) {
  std::string text;
  text.reserve(bytes.size());
  for (char character : bytes) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the
    // comparisons and the shift.
    const auto code = static_cast<unsigned char>(character);
    // Covers both control ranges, 0x00-0x1F without the tab and 0x7F-0x9F; line breaks are
    // included, so shown text stays on one line.
    const bool control = (code < 0x20 && code != '\t') || (code >= 0x7f && code < 0xa0);
    if (control && controls == Controls::Shown) {
      text += '?';
    } else if (code < 0x80) {
      text += character;
    } else {
      text += static_cast<char>(0xc0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3f));
    }
  }
  return text;
}
}  // namespace

std::string utf8FromLatin1(std::string_view bytes) { return utf8Of(bytes, Controls::Kept); }

std::string utf8Text(std::string_view bytes) { return utf8Of(bytes, Controls::Shown); }

std::string htmlText(std::string_view bytes) {
  std::string text;
  // Escaping after the conversion is sound because both bytes of a two-byte character are 0x80 or
  // more and cannot match a case below.
  for (char character : utf8Text(bytes)) {
    switch (character) {
      case '&': text += "&amp;"; break;
      case '<': text += "&lt;"; break;
      case '>': text += "&gt;"; break;
      case '"': text += "&quot;"; break;
      case '\'': text += "&#39;"; break;
      default: text += character;
    }
  }
  return text;
}

std::string shownAnswer(std::string_view typed) { return typed.empty() ? "(empty line)" : std::string(typed); }

std::string tallyText(const Tally& tally) { return shownAnswer(tally.text) + " x" + std::to_string(tally.count); }

std::string talliesText(const std::vector<Tally>& tallies) {
  std::string text;
  // An empty text marks the first tally; tallyText is never empty, so later ones always get the
  // comma.
  for (const Tally& tally : tallies) text += (text.empty() ? "" : ", ") + tallyText(tally);
  return text;
}

std::string counted(long long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string binText(const AccuracyBin& bin) {
  return std::to_string(bin.lowPercent) + "-" + std::to_string(bin.highPercent) + "%";
}

std::string filesText(const ClassSummary& summary) {
  std::string text =
      counted(summary.students, "student", "students") + ", " + counted(summary.filesRead, "file", "files");
  std::vector<std::string> parts;
  if (summary.copies > 0) parts.push_back(counted(summary.copies, "copy", "copies"));
  if (summary.earlierLessons > 0) parts.push_back(counted(summary.earlierLessons, "earlier lesson", "earlier lessons"));
  if (summary.beforeSignIn > 0)
    parts.push_back(counted(summary.beforeSignIn, "stop before sign-in", "stops before sign-in"));
  // The colon comes only with a first part: when all three counts are zero the text ends after the
  // files.
  for (std::size_t index = 0; index < parts.size(); ++index) text += (index == 0 ? ": " : ", ") + parts[index];
  return text;
}

std::string summaryText(const ClassSummary& summary) {
  std::string text =
      filesText(summary) + "; " + counted(summary.itemsFinished, "item", "items") + " finished in all; hardest: ";
  if (summary.hardest.empty()) text += "none missed at the first try";
  for (std::size_t index = 0; index < summary.hardest.size(); ++index) {
    if (index > 0) text += ", ";
    text += std::to_string(summary.hardest[index].slot) + " " + summary.hardest[index].singular;
  }
  return text;
}

std::string questionName(ItemQuestion question) {
  switch (question) {
    case ItemQuestion::Spelling: return "spelling";
    case ItemQuestion::Pronunciation: return "sound";
    case ItemQuestion::Sentence: return "sentence";
  }
  // Reached only by a value outside the three named ones.
  return "";
}

std::string classesText(const ItemRow& item) {
  auto word = [](const auto& words, int code) {
    // Codes count from 1 and the words from 0, so code 2 reads the word at index 1; a code outside
    // 1 to 4 gives "?" instead of letting at() throw.
    return code >= 1 && code <= 4 ? std::string(words.at(static_cast<std::size_t>(code - 1))) : std::string("?");
  };
  return word(kSpellingClassWords, item.spellingCode) + " / " + word(kSoundClassWords, item.soundCode);
}

std::string wrongWordsText(const ItemRow& item) {
  std::string text = talliesText(item.wrongWords);
  if (item.moreWrongWords > 0) text += ", " + std::to_string(item.moreWrongWords) + " more";
  return text;
}

std::string trendText(const Student& student) {
  std::string text;
  // Each earlier lesson brings its own " > ", so a student without any shows just the latest
  // percentage.
  for (const StudentRow& row : student.earlier) text += percentText(row.overall()) + " > ";
  return text + percentText(student.latest.overall());
}

std::string shownLogin(const StudentRow& student) { return student.loginName.empty() ? "(none)" : student.loginName; }

}  // namespace manyfold
