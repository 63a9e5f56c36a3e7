#pragma once
// When two saves of one student's lesson are saves of the same run: one definition for the lesson's save,
// the class server's intake and the report. A run is one start of the lesson program or one load of the
// page, and carries a random id (32 lowercase hexadecimal digits); within a run every save only appends,
// to both header summaries and to the ends of log lines.
#include <cstddef>
#include <string_view>

namespace manyfold {

inline constexpr std::size_t kRunIdLength = 32;

// Whether `text` is a run id as the lesson and the page make them.
bool isRunId(std::string_view text);

enum class RunRelation {
  OtherRuns,         // two runs: different ids, or saves that do not extend each other
  FirstHoldsSecond,  // one run; the first save holds all of the second (a later save, or the same)
  SecondHoldsFirst,  // one run; the second save extends the first
};

// How two score files relate as saves. The same run when the ids do not differ (an empty id, as of a file
// saved before ids or sent by an older page, differs from none) and one file extends the other. Different
// ids are always different runs, even with identical answers. A file that is not a score file extends none.
// With the same id on both, a closing save of one group extends the saves of the lesson a reload resumed
// from it, whose one group has a later score.
RunRelation relateSaves(std::string_view firstRun, std::string_view firstBytes, std::string_view secondRun,
                        std::string_view secondBytes);

}  // namespace manyfold
