#include "jobs/detail/tool_output.h"

#include "common/text_helpers.h"

namespace zuvola::detail {
namespace {

constexpr std::string_view kTimeCue = "time=";
constexpr std::size_t kTimeLength = 8;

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

void TakeInChunk(ToolOutputState& state, std::string_view chunk) {
  // Duration: ffmpeg's input summary holds "Duration: HH:MM:SS.hh, start: ...".
  if (state.durationText.empty()) state.durationText = TextBetween(chunk, "Duration: ", ", start:");

  // Time: the 8 bytes after the first "time=" give HH:MM:SS; a negative clock ("-00:00:00.02") is not taken.
  std::size_t cue = chunk.find(kTimeCue);
  if (cue != std::string_view::npos) {
    std::string_view time = TrimBlanks(chunk.substr(cue + kTimeCue.size()).substr(0, kTimeLength));
    if (time.find('-') == std::string_view::npos) state.timeText = time;
  }

  state.statusText = StatusOfChunk(chunk);
}

}  // namespace zuvola::detail
