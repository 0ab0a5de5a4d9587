// What a finished or running job means for its item: ffmpeg's clock texts as a percentage, the result figures of the
// output file, and how one progress report or the end of an image or PDF job changes the item. Plain functions over
// items and files; the workers call them under the list's lock and show the result in the row afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tasks/task_records.h"

namespace zuvola {

// The seconds of a clock text laid out HH:MM:SS (ffmpeg's time, or its duration HH:MM:SS.hh whose hundredths are
// ignored): each two-byte piece read as the decimal number it starts with, 0 when it starts with none.
int TimeTextToSeconds(std::string_view text);

// The share of the duration done, in whole percent rounded half up, held between 0 and 100; 0 when the duration is 0.
int ProgressPercent(int currentSeconds, int durationSeconds);

// The saved share of the source as "<percent>%": (in - out) / in, truncated toward zero; "0%" when in is 0.
std::string SavedPercentText(std::int64_t inBytes, std::int64_t outBytes);

// Puts the item's shown results back to their state before any batch: progress 0, output size and saved percentage
// "未知". Each batch starts its items this way, so that its rows show its own results only.
void StartAfresh(TaskCommon& common);

// The two files of one job, as the builder named them.
struct JobFiles {
  std::string sourcePath;
  std::string outputPath;
};

// The status of a report that carries ffmpeg's end cue.
inline constexpr std::string_view kEndCueStatus = "任务完成";

// Takes one of ffmpeg's progress reports into a video item; false when the report changes nothing. Once the item is
// at 100 only the report carrying the end cue "任务完成" still counts: it sets the status, 100, and the output size and
// saved percentage from the files.
bool TakeInVideoReport(TaskCommon& common, const JobFiles& files, const std::string& status, const std::string& time,
                       const std::string& duration);

// What identifies the state of a file: taken before a job runs, it tells whether the tool wrote the output afterwards.
struct FileStamp {
  bool exists = false;
  std::int64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOfFile(const std::string& path);

// Takes the end of an image or PDF job into its item: the output's size, pixels, saved percentage, 100 and
// "压缩完成". A tool that left no output file, an empty one, or the same file that was there before it ran (a result of
// an earlier batch) failed: the item then takes the failure (TakeInFailedJob). True when the job wrote its output.
bool TakeInFileJobEnd(TaskCommon& common, const JobFiles& files, const FileStamp& outputBefore);

// Takes a failed job into its item: "压缩失败" at 0, with no output size or saved percentage.
void TakeInFailedJob(TaskCommon& common);

// The message at a batch's end: "压缩完成！", followed, when any job failed, by how many files failed, so that a batch
// whose rows all failed does not read as a success.
std::string BatchEndMessage(int failedJobs);

}  // namespace zuvola
