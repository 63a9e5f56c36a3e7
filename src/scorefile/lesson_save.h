#pragma once
// Saving one lesson's score file into a folder that many students share, so that no student's file is lost
// to another's: a file that holds another student's lesson is never replaced, the new one takes the next
// free name beside it; a name that disks refuse is saved in a safe form; leftovers of killed saves go.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "seams/result.h"
#include "seams/score_folder.h"

namespace manyfold {

// The subfolder of a class folder where the class server keeps a student's earlier lessons, and where the
// report looks for them.
inline constexpr std::string_view kEarlierFolder = "earlier";

// Whose lesson a file is: roster entry 1's login name and class section, as the header names them.
struct LessonOwner {
  std::string loginName;
  std::string classSection;
};

// How a file already in the folder relates to the new score file.
enum class StoredRelation {
  OtherStudent,   // another login name or section, or no score file at all: never replaced
  SameLesson,     // the same student's same run of the lesson, saved earlier or later
  EarlierLesson,  // the same student's other run: the lesson was started again in between
};

// Within a run every save only appends: one more group to each header summary and answers at the end of
// log lines. So the later of two saves of one run starts with the earlier one's summaries, and each of its
// log lines starts with the earlier one's line of that slot. Two files of the same student that are not so
// are two runs; their header's date and time tell which run came later.
struct StoredComparison {
  StoredRelation relation = StoredRelation::OtherStudent;
  // SameLesson: the stored file holds all of the new one (a later save of the run, or the same save).
  // EarlierLesson: the stored run is the later one (a late resend of an earlier run's file).
  bool storedIsLater = false;
  friend bool operator==(const StoredComparison&, const StoredComparison&) = default;
};

// How the stored bytes relate to the new score file `newBytes` of `owner`'s lesson. The stored file is read
// with the score file's own header reader; a file it cannot read belongs to no one it can name. The run ids
// (empty when not known) tell two runs apart as relateSaves does (same_run.h).
StoredComparison compareStored(std::string_view storedBytes, std::string_view newBytes, const LessonOwner& owner,
                               std::string_view storedRun = {}, std::string_view newRun = {});

// The `number`th name of the series that begins with the lesson's `usual` name: NAME.KVX, then NAME-2.KVX,
// NAME-3.KVX ... ("-" sorts just before ".", so the series stands beside NAME.KVX).
std::string nameInSeries(const std::string& usual, int number);

// `name` with every character that some disk refuses in a file name (/ \ ? : * " < > |, control
// characters) replaced by "_", and a leading "." too (a hidden file), except in ".KVX" alone.
std::string safeFileName(std::string_view name);

// Temporary files of saves older than this are leftovers of a save that was killed; younger ones may be the
// save of another machine into a shared folder, under way right now.
inline constexpr std::chrono::minutes kLeftoverAge{10};

// Where the lesson's file goes in the folder.
struct LessonPlace {
  std::string name;
  std::optional<StoredComparison> stored;  // the same student's file that holds `name` now; none when free
  std::string note;  // why `name` is not the usual one ("CBRENAX.KVX holds another student's lesson"); empty
                     // when it is
};

// The usual name when it is free or holds the same student's file that this account may replace. Else the
// next name of the series NAME-2.KVX, NAME-3.KVX ... beside it (sorted next to NAME.KVX) that holds this
// student's file or is free; this student's file is preferred wherever it stands in the series, so a
// student who saves again replaces the file of the last save. Leftover temporary files are removed first. Only
// the names beginning with the usual name's stem and the hidden ones are asked of the folder, and only the
// hidden ones that are temporary files looked at for their age.
// Fails with NameTaken when every name of the series holds another student's file.
Result<LessonPlace> placeLessonFile(ScoreFolder& folder, std::string_view newBytes, const LessonOwner& owner);

// A save as the native program makes it: placed as above, then safely replacing whatever file of the same
// student is at that name, whichever run it came from.
struct LessonSave {
  std::string name;  // the name used, or meant to be used
  std::string note;  // as LessonPlace's
  Status status;     // why the file was not saved; ok when it is, whole and safe on the disk
};
LessonSave saveLessonFile(ScoreFolder& folder, std::string_view bytes, const LessonOwner& owner);

}  // namespace manyfold
