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
  if (chunk.find("global headers:0kB") != std::string_view::npos) return "任务完成";
  if (chunk.find("Input/output error") != std::string_view::npos) return "输入输出错误";
  if (chunk.find("No such file or directory") != std::string_view::npos) return "文件不存在";
  return "正常运行";
}

void TakeInChunk(ToolOutputState& state, std::string_view chunk, bool lineGoesOn) {
  // Duration: ffmpeg's input summary holds "Duration: HH:MM:SS.hh, start: ...".
  if (state.durationText.empty()) state.durationText = TextBetween(chunk, "Duration: ", ", start:");

  // Time: the 8 bytes after the first "time=" give HH:MM:SS; a negative clock ("-00:00:00.02") is not taken.
  std::size_t cue = chunk.find(kTimeCue);
  bool valueCutShort = cue != std::string_view::npos && chunk.size() - cue - kTimeCue.size() < kTimeLength;
  if (cue != std::string_view::npos && !(valueCutShort && lineGoesOn)) {
    std::string_view time = TrimBlanks(chunk.substr(cue + kTimeCue.size()).substr(0, kTimeLength));
    if (time.find('-') == std::string_view::npos) state.timeText = time;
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
