#include "jobs/detail/tool_output.h"

#include <algorithm>
#include <utility>

#include "common/text_helpers.h"

namespace zuvola::detail {
namespace {

constexpr std::string_view kTimeCue = "time=";
constexpr std::size_t kTimeLength = 8;

// At most this much of an unfinished line is kept for the next search: far more than any cue, and it bounds the
// search when a tool writes a long stretch without a line end.
constexpr std::size_t kMaxUnfinishedLine = 1023;

std::string_view TrimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// True when the chunk holds the size of the global headers from ffmpeg's final summary: "global headers:", a number,
// then "kB" (ffmpeg before 6.1) or "KiB" (6.1 and later).
bool HoldsEndOfSummary(std::string_view chunk) {
  constexpr std::string_view kCue = "global headers:";
  for (std::size_t cue = chunk.find(kCue); cue != std::string_view::npos; cue = chunk.find(kCue, cue + 1)) {
    std::string_view rest = chunk.substr(cue + kCue.size());
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    rest.remove_prefix(digits);
    if (digits > 0 && (rest.starts_with("kB") || rest.starts_with("KiB"))) return true;
  }
  return false;
}

// True for a clock HH:MM:SS, the form of ffmpeg's "time=" value once its fraction is cut off.
bool IsClock(std::string_view text) {
  constexpr std::string_view kForm = "00:00:00";
  if (text.size() != kForm.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (kForm[i] == ':' ? text[i] != ':' : !digit) return false;
  }
  return true;
}

}  // namespace

std::string ChunkFromRead(std::string_view bytes) {
  // The rewrites neither make nor remove zero bytes and never reach across one, so cutting at the first zero byte
  // first gives the same chunk as cutting last.
  std::size_t zero = bytes.find('\0');
  if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
  std::string withCrLf = ReplaceAll(bytes, "\n", "\r\n");
  return ReplaceAll(withCrLf, " \r", " ");
}

std::string StatusOfChunk(std::string_view chunk) {
  if (HoldsEndOfSummary(chunk)) return "任务完成";
  if (chunk.find("Input/output error") != std::string_view::npos) return "输入输出错误";
  if (chunk.find("No such file or directory") != std::string_view::npos) return "文件不存在";
  return "正常运行";
}

void TakeInChunk(ToolOutputState& state, std::string_view chunk, bool lineGoesOn) {
  // Duration: ffmpeg's input summary holds "Duration: HH:MM:SS.hh, start: ...".
  if (state.durationText.empty()) state.durationText = TextBetween(chunk, "Duration: ", ", start:");

  // Time: the 8 bytes after the first "time=" give HH:MM:SS. Anything else there is no time and is not taken, so
  // the last good one stays: a negative clock ("-00:00:00.02"), or the "N/A" that ffmpeg 7 writes before its first
  // frame and after its summary.
  std::size_t cue = chunk.find(kTimeCue);
  bool valueCutShort = cue != std::string_view::npos && chunk.size() - cue - kTimeCue.size() < kTimeLength;
  if (cue != std::string_view::npos && !(valueCutShort && lineGoesOn)) {
    std::string_view time = TrimBlanks(chunk.substr(cue + kTimeCue.size()).substr(0, kTimeLength));
    if (IsClock(time)) state.timeText = time;
  }

  state.statusText = StatusOfChunk(chunk);
}

std::string TakeInRead(ToolOutputState& state, std::string_view bytes) {
  std::string chunk = ChunkFromRead(bytes);
  std::string carried = std::exchange(state.unfinishedLine, {});
  if (chunk.empty()) return chunk;

  // The rewrite of the joined bytes equals the two rewrites side by side, except where a blank ending the carried
  // line meets a CR starting this read; so the search text is the chunk with the carried line in front.
  std::size_t zero = bytes.find('\0');
  std::string joined = carried + std::string(bytes.substr(0, zero));
  std::size_t lineEnd = joined.find_last_of("\r\n");
  std::string_view unfinished = std::string_view(joined).substr(lineEnd == std::string::npos ? 0 : lineEnd + 1);
  bool keepsUnfinished = zero == std::string_view::npos && !unfinished.empty();
  if (keepsUnfinished) {
    state.unfinishedLine = unfinished.substr(unfinished.size() - std::min(unfinished.size(), kMaxUnfinishedLine));
  }
  // Only a cut "time=" in the kept line is looked at again; elsewhere a short value is all there is.
  bool timeCueGoesOn = keepsUnfinished && state.unfinishedLine.find(kTimeCue) != std::string::npos;
  TakeInChunk(state, ChunkFromRead(joined), timeCueGoesOn);
  return chunk;
}

}  // namespace zuvola::detail
