// The shared texts of the report.
#include "report/report_text.h"

#include <libintl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "messages/messages.h"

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

// UTF-8 as 8-bit text: each character up to U+00FF as its byte, every other one as "?".
std::string latin1FromUtf8(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      bytes += text[at];
      continue;
    }
    std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    const bool twoByteLatin1 = (lead == 0xc2 || lead == 0xc3) && at + 1 < text.size();
    bytes += twoByteLatin1 ? static_cast<char>(((lead & 0x03) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3f))
                           : '?';
    at += std::min(length, text.size() - at) - 1;
  }
  return bytes;
}
}  // namespace

std::string reportWords(const char* text) { return latin1FromUtf8(translated(text)); }

std::string reportCount(long long count, const char* one, const char* many) {
  const auto n = static_cast<unsigned long>(count < 0 ? -count : count);
  return latin1FromUtf8(filled(::dngettext(kTextDomain, one, many, n), {std::to_string(count)}));
}

std::string shareWords(const FirstTries& tries) {
  if (tries.judged == 0) return "-";
  return filled(reportWords("{} ({} of {})"),
                {percentText(tries), std::to_string(tries.right), std::to_string(tries.judged)});
}

std::string ruleWords(const RuleGroup& group) {
  const auto index = static_cast<std::size_t>(group.code - 1);
  return group.question == ItemQuestion::Spelling ? filled(reportWords("spelling {}"), {kSpellingClassWords.at(index)})
                                                  : filled(reportWords("sound {}"), {kSoundClassWords.at(index)});
}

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

std::string tallyText(const Tally& tally) {
  std::string text = shownAnswer(tally.text) + " x" + std::to_string(tally.count);
  // A tally far larger than its students is a few students giving the same answer again and again.
  if (tally.students > 1 && tally.count > 2 * tally.students)
    text += " (" + std::to_string(tally.students) + " students)";
  if (tally.students == 1 && tally.count > 2) text += " (1 student)";
  return text;
}

std::string talliesText(const std::vector<Tally>& tallies) {
  std::string text;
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
  std::string text = reportCount(summary.students, "{} student", "{} students") + ", " +
                     reportCount(summary.filesRead, "{} file", "{} files");
  std::vector<std::string> parts;
  if (summary.copies > 0) parts.push_back(reportCount(summary.copies, "{} copy", "{} copies"));
  if (summary.earlierLessons > 0)
    parts.push_back(reportCount(summary.earlierLessons, "{} earlier lesson", "{} earlier lessons"));
  if (summary.beforeSignIn > 0)
    parts.push_back(reportCount(summary.beforeSignIn, "{} stop before sign-in", "{} stops before sign-in"));
  for (std::size_t index = 0; index < parts.size(); ++index) text += (index == 0 ? ": " : ", ") + parts[index];
  return text;
}

std::string summaryText(const ClassSummary& summary) {
  std::string text =
      filesText(summary) + "; " +
      reportCount(summary.itemsFinished, "{} item finished in all; hardest: ", "{} items finished in all; hardest: ");
  if (summary.hardest.empty()) text += reportWords("none missed at the first try");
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
  return "";
}

std::string classesText(const ItemRow& item) {
  auto word = [](const auto& words, int code) {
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
  for (const StudentRow& row : student.earlier) text += percentText(row.overall()) + " > ";
  return text + percentText(student.latest.overall());
}

std::string shownLogin(const StudentRow& student) { return student.loginName.empty() ? "(none)" : student.loginName; }

std::string shownStudent(const Student& student) {
  return student.machine.empty() ? shownLogin(student.latest)
                                 : shownLogin(student.latest) + " (" + student.machine + ")";
}

std::string compactAnswers(const std::vector<std::string>& answers) {
  std::vector<Tally> runs;
  for (const std::string& answer : answers) {
    if (!runs.empty() && runs.back().text == answer) {
      ++runs.back().count;
    } else {
      runs.push_back({answer, 1, 0});
    }
  }
  auto entry = [](const Tally& run) { return run.count == 1 ? shownAnswer(run.text) : tallyText(run); };
  std::string text;
  if (runs.size() <= kAnswersListed) {
    for (const Tally& run : runs) text += (text.empty() ? "" : ", ") + entry(run);
    return text;
  }
  std::vector<Tally> tallies;
  for (const std::string& answer : answers) {
    auto found = std::find_if(tallies.begin(), tallies.end(), [&](const Tally& tally) { return tally.text == answer; });
    if (found == tallies.end()) {
      tallies.push_back({answer, 1, 0});
    } else {
      ++found->count;
    }
  }
  std::stable_sort(tallies.begin(), tallies.end(), [](const Tally& a, const Tally& b) { return a.count > b.count; });
  return counted(static_cast<long long>(answers.size()), "wrong try", "wrong tries") + ": " + talliesText(tallies);
}

std::string needsHelpRule(int belowPercent) {
  return filled(reportWords("Below {}% right at the first try in a question type, counted with {} first tries of that "
                            "type or more; struggling: {} wrong tries or more at one item, or {} or more at each of {} "
                            "items in a row; guessing: a wrong answer given again at the same question after it was "
                            "shown wrong, {} times or more."),
                {std::to_string(belowPercent), std::to_string(kFirstTriesToJudge),
                 std::to_string(kStruggleWrongTriesAtOneItem), std::to_string(kStruggleWrongTriesEach),
                 std::to_string(kStruggleItemsInARow), std::to_string(kGuessRepeatsAtOneQuestion)});
}

std::string behindRule() {
  return filled(reportWords("Fewer than {}% of the items of the lesson's median (the students of the same class "
                            "section on the same day, {} or more of them), and {} items or more fewer."),
                {std::to_string(kBehindPercentOfMedian), std::to_string(kBehindFewestStudents),
                 std::to_string(kBehindItemsShort)});
}

std::string markAndScoreNote() {
  return reportWords(
      "Mark: the share of questions right at the first try. Score: as the lesson counts it, one point up for "
      "each right answer and one down for each wrong one; the spelling question sets a score below 0 back to "
      "0, so many wrong tries leave a score of 0 or near it, even beside a good mark.");
}

std::string asideText(const Aside& aside) {
  std::string text;
  for (const std::string& student : aside.named) text += (text.empty() ? "" : ", ") + student;
  if (aside.more > 0) text += filled(reportWords(" and {} more"), {std::to_string(aside.more)});
  return text;
}

std::string focusRuleText(const FocusRule& focus) {
  std::string text =
      filled(reportWords("{}: {} right at the first try"), {ruleWords(focus.rule), shareWords(focus.rule.tries)});
  if (!focus.aside.named.empty()) text += filled(reportWords("; take aside {}"), {asideText(focus.aside)});
  return text;
}

std::string focusWordText(const FocusWord& focus) {
  const ItemRow& item = focus.item;
  std::string text = std::to_string(item.slot) + " " + item.singular;
  if (item.plural != item.singular) text += " (" + item.plural + ")";
  text += filled(reportWords(": missed by {} of {}"), {std::to_string(item.missedBy), std::to_string(item.reached)});
  if (!focus.aside.named.empty()) text += filled(reportWords("; take aside {}"), {asideText(focus.aside)});
  return text;
}

std::string changesText(const std::vector<Change>& changes) {
  std::string text;
  for (const Change& change : changes) {
    text += (text.empty() ? "" : ", ") + change.student + " " + std::to_string(change.before) + "% > " +
            std::to_string(change.after) + "%";
  }
  return text;
}

std::string sharedLoginText(const SharedLogin& login, const SectionNames& names) {
  std::string machines;
  for (const std::string& machine : login.machines) machines += (machines.empty() ? "" : ", ") + machine;
  return login.loginName + " of " + shownSection(names, login.classSection) + ", " +
         machinesText(login.machines.size()) + " at the same time (" + machines + "): counted as " +
         std::to_string(login.machines.size()) +
         " students. Sign-in keeps 8 characters of a login name: give them logins that differ sooner.";
}

std::string behindText(const Student& student, const SectionNames& names) {
  const Behind& behind = *student.behind;
  char median[16];
  std::snprintf(median, sizeof median, "%g", behind.median);
  return filled(reportWords("{} reached; the lesson's median {} ({} students of {} on {})"),
                {reportCount(behind.reached, "{} item", "{} items"), median, std::to_string(behind.students),
                 shownSection(names, student.latest.classSection), student.latest.date});
}

std::string machinesText(std::size_t machines) {
  return machines == 2 ? std::string("two machines") : std::to_string(machines) + " machines";
}

}  // namespace manyfold
