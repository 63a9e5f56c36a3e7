// The shared texts of the report.
#include "report/report_text.h"

namespace manyfold {

namespace {
enum class Controls { Kept, Shown };

std::string utf8Of(std::string_view bytes, Controls controls) {
  std::string text;
  text.reserve(bytes.size());
  for (char character : bytes) {
    const auto code = static_cast<unsigned char>(character);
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
  for (const Tally& tally : tallies) text += (text.empty() ? "" : ", ") + tallyText(tally);
  return text;
}

std::string binText(const ScoreBin& bin) {
  if (bin.low == bin.high) return std::to_string(bin.low);
  return std::to_string(bin.low) + " to " + std::to_string(bin.high);
}

std::string summaryText(const ClassSummary& summary) {
  std::string text = std::to_string(summary.students) + (summary.students == 1 ? " student, " : " students, ");
  text += std::to_string(summary.itemsFinished) + (summary.itemsFinished == 1 ? " item" : " items");
  text += " finished in all; hardest: ";
  if (summary.hardest.empty()) text += "none missed at the first try";
  for (std::size_t index = 0; index < summary.hardest.size(); ++index) {
    if (index > 0) text += ", ";
    text += std::to_string(summary.hardest[index].slot) + " " + summary.hardest[index].singular;
  }
  if (summary.filesBeforeSignIn > 0) {
    text += " (" + std::to_string(summary.filesBeforeSignIn) + (summary.filesBeforeSignIn == 1 ? " file" : " files") +
            " saved before anyone signed in)";
  }
  return text;
}

std::string shownLogin(const StudentRow& student) { return student.loginName.empty() ? "(none)" : student.loginName; }

}  // namespace manyfold
