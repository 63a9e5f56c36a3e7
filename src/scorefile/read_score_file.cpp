// The whole file: its size and bytes first, then its lines, the header and the log line of every slot.
#include "scorefile/read_score_file.h"

#include <cstdio>
#include <string>
#include <vector>

#include "scorefile/read_log_line.h"
#include "scorefile/read_score_header.h"

namespace manyfold {

namespace {
constexpr std::size_t kLines = 1 + kBankSlots;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Text is what the line input can type (printable characters and tabs), line ends, and 8-bit characters.
std::optional<std::size_t> firstNonTextByte(std::string_view bytes) {
  for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
    const auto byte = static_cast<unsigned char>(bytes[offset]);
    const bool text = byte == '\t' || byte == '\n' || byte == '\r' || (byte >= 0x20 && byte != 0x7f);
    if (!text) return offset;
  }
  return std::nullopt;
}

std::string nonTextProblem(std::string_view bytes, std::size_t offset) {
  char code[8];
  std::snprintf(code, sizeof code, "0x%02x", static_cast<unsigned char>(bytes[offset]));
  return std::string("not a text file (byte ") + code + " at offset " + std::to_string(offset) + ")";
}

// Empty lines after the last slot's line, as an editor may leave, are no part of the file.
std::size_t countWithoutTrailingEmptyLines(const std::vector<std::string_view>& lines) {
  std::size_t count = lines.size();
  while (count > kLines && lines[count - 1].empty()) --count;
  return count;
}
}  // namespace

std::vector<std::string_view> scoreFileLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
  return lines;
}

ReadResult<ScoreFileRecords> parseScoreFile(std::string_view bytes, const ItemBank& bank) {
  using Result = ScoreFileRecords;
  // An editor that saved the file as UTF-8 may have put a byte-order mark in front: no part of the file.
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  if (bytes.empty()) return readProblem<Result>("the file is empty");
  if (bytes.size() > kScoreFileByteLimit) return readProblem<Result>("the file is larger than 1 MB");
  if (const auto offset = firstNonTextByte(bytes)) return readProblem<Result>(nonTextProblem(bytes, *offset));
  if (bytes.find('\n') == std::string_view::npos) return readProblem<Result>("the file ends inside its header line");
  const std::vector<std::string_view> lines = scoreFileLines(bytes);
  ReadResult<ScoreFileHeader> header = parseHeaderLine(lines[0]);
  if (!header.value) return readProblem<Result>(header.problem);
  // Without its last line end, the file's last line (always empty) is not there.
  const std::size_t lineCount = countWithoutTrailingEmptyLines(lines);
  if (lineCount < kLines - 1) {
    return readProblem<Result>("the file ends after line " + std::to_string(lineCount) + " of 101");
  }
  if (lineCount > kLines) return readProblem<Result>("the file has more than 101 lines");
  ScoreFileRecords records{std::move(*header.value), {}};
  for (int slot = 1; slot < static_cast<int>(lineCount); ++slot) {
    const std::string_view line = lines[static_cast<std::size_t>(slot)];
    if (line.empty()) continue;
    ReadResult<ItemRecord> item = parseLogLine(line, slot, bank.slot(slot));
    if (!item.value) return readProblem<Result>("line " + std::to_string(slot + 1) + ": " + item.problem);
    records.items.push_back(std::move(*item.value));
  }
  return {std::move(records), ""};
}

}  // namespace manyfold
