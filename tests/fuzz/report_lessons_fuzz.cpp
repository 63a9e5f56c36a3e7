// What the class report keeps of a score file, on arbitrary bytes: a file the reader takes is folded, and
// its packed answers give back every record as it was read, and the file's text made again from them reads
// back as the same lesson (the text the save's own rule of a run compares, when two files may be one run).
#include <cstdint>
#include <string>
#include <string_view>

#include "bank/item_bank.h"
#include "fuzz/fuzz_check.h"
#include "report/folded_lesson.h"
#include "scorefile/read_score_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace manyfold;
  ItemBank bank;
  loadItemBank(bank);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ReadResult<ScoreFileRecords> read = parseScoreFile(bytes, bank);
  if (!read.value) return 0;
  const FoldedLesson lesson = foldLesson(*read.value, "X.KVX", bank);
  fuzz::check(unpackedAnswers(lesson.answers, bank) == read.value->items, "the packed answers are not the records");
  const ReadResult<ScoreFileRecords> again = parseScoreFile(lessonText(lesson, bank), bank);
  fuzz::check(again.value.has_value(), "the file's text made again is not a score file: " + again.problem);
  const ScoreFileHeader& header = again.value->header;
  fuzz::check(again.value->items == read.value->items, "the text made again holds other answers");
  fuzz::check(header.loginName == read.value->header.loginName &&
                  header.classSection == read.value->header.classSection &&
                  header.scores == read.value->header.scores && header.time == read.value->header.time,
              "the text made again names another student, other scores or another time");
  return 0;
}
