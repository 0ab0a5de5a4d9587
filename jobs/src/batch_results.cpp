/*
 * Turns converter reports and file sizes into the figures that a task row shows. Video progress
 * comes from ffmpeg's time and duration texts, read as HH:MM:SS and turned into a rounded
 * percentage; the end cue sets progress to 100 and measures both files. Image and PDF jobs are
 * judged by stamps of the output taken before and after the run. StartAfresh clears the shown
 * results before a batch.
 */
#include "jobs/batch_results.h"

#include <sys/stat.h>

#include <cmath>
#include <tuple>

#include "common/text_helpers.h"
#include "tasks/item_making.h"

namespace zuvola {
namespace {

constexpr const char* kUnknown = "未知";

// The decimal number that a two-byte piece of text starts with; 0 when it starts with no digit.
int PieceValue(std::string_view text, std::size_t from) {
  int value = 0;
  // Reads at most two digits and stops at the first non-digit, so "7:" gives 7.
  for (std::size_t i = from; i < text.size() && i < from + 2 && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The figures of a finished job, from the sizes of its source and output in whole KiB.
void SetResultFigures(TaskCommon& common, const JobFiles& files) {
  // Both sizes are whole KiB times 1024, so the saved percentage compares KiB counts.
  std::int64_t inBytes = FileSizeInKiB(files.sourcePath) * 1024;
  std::int64_t outBytes = FileSizeInKiB(files.outputPath) * 1024;
  common.outputSizeText = FormatSizeText(static_cast<double>(outBytes));
  common.savedPercentText = SavedPercentText(inBytes, outBytes);
}

}  // namespace

int TimeTextToSeconds(std::string_view text) {
  // Reads fixed positions: "01:02:03" gives 3600 + 120 + 3 = 3723; a piece without digits counts
  // 0.
  return PieceValue(text, 0) * 3600 + PieceValue(text, 3) * 60 + PieceValue(text, 6);
}

int ProgressPercent(int currentSeconds, int durationSeconds) {
  if (durationSeconds <= 0 || currentSeconds <= 0) return 0;
  if (currentSeconds >= durationSeconds) return 100;
  // Whole numbers throughout: cur / dur rounded to hundredths, as a percentage, without a binary fraction that would
  // make 0.29 come out as 28.
  return static_cast<int>((200LL * currentSeconds + durationSeconds) / (2LL * durationSeconds));
}

std::string SavedPercentText(std::int64_t inBytes, std::int64_t outBytes) {
  // Integer division: in 100, out 150 gives "-50%"; an empty source gives "0%".
  std::int64_t saved = inBytes == 0 ? 0 : (inBytes - outBytes) * 100 / inBytes;
  return std::to_string(saved) + "%";
}

void StartAfresh(TaskCommon& common) {
  common.progress = 0;
  common.outputSizeText = kUnknown;
  common.savedPercentText = kUnknown;
}

bool TakeInVideoReport(TaskCommon& common, const JobFiles& files, const std::string& status, const std::string& time,
                       const std::string& duration) {
  bool endCue = status == kEndCueStatus;
  // Once at 100, only another end cue changes the row, so a late progress report cannot pull it
  // back.
  if (std::fabs(common.progress - 100) < 1e-7 && !endCue) return false;

  auto shown = [&] {
    return std::make_tuple(common.progress, common.statusText, common.outputSizeText, common.savedPercentText);
  };
  auto before = shown();
  common.statusText = status;
  common.progress = ProgressPercent(TimeTextToSeconds(time), TimeTextToSeconds(duration));
  if (endCue) {
    common.progress = 100;
    SetResultFigures(common, files);
  }
  // True only when a shown figure changed, so the caller redraws the row only then.
  return shown() != before;
}

FileStamp StampOfFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  // Size, nanosecond modification time and inode together tell a rewritten or replaced file from
  // the one stamped before.
  return {true, static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
          static_cast<std::uint64_t>(info.st_ino)};
}

bool TakeInFileJobEnd(TaskCommon& common, const JobFiles& files, const FileStamp& outputBefore) {
  FileStamp after = StampOfFile(files.outputPath);
  // A stamp equal to the one taken before the run means the tool left the output untouched.
  if (!after.exists || after.size <= 0 || after == outputBefore) {
    TakeInFailedJob(common);
    return false;
  }
  SetResultFigures(common, files);
  common.outputPixelsText = PicturePixelsText(files.outputPath);
  common.progress = 100;
  common.statusText = "压缩完成";
  return true;
}

void TakeInFailedJob(TaskCommon& common) {
  common.progress = 0;
  common.statusText = "压缩失败";
  common.outputSizeText = kUnknown;
  common.savedPercentText = kUnknown;
}

std::string BatchEndMessage(int failedJobs) {
  std::string message = "压缩完成！";
  // Two failures add "其中 2 个文件压缩失败".
  if (failedJobs > 0) message += "其中 " + std::to_string(failedJobs) + " 个文件压缩失败";
  return message;
}

}  // namespace zuvola
