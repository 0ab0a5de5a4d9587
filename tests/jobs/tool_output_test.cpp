// The reading rules of the runner, piece by piece: how a read becomes a chunk and what the runner takes from it.
#include <gtest/gtest.h>

#include "jobs/detail/tool_output.h"

namespace zuvola::detail {
namespace {

using namespace std::string_literals;

TEST(ChunkFromRead, RewritesLineEndsAndStopsAtTheFirstZeroByte) {
  struct Case {
    std::string read, chunk;
  } cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      // ffmpeg's progress line ends in blanks and a CR; the CR goes, the blanks stay.
      {"frame=  5 speed=1x    \rframe=  6", "frame=  5 speed=1x    frame=  6"},
      // Every LF gets a CR, also one that has a CR already.
      {"a\r\nb", "a\r\r\nb"},
      // A LF after a blank first becomes CR LF, and then the blank and CR become one blank.
      {"end \n", "end \n"},
      {"abc\0Duration: 00:00:01.00, start: 0"s, "abc"},
      {"\0abc"s, ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ChunkFromRead(c.read), c.chunk) << c.read;
}

TEST(TakeInChunk, TakesTheTimeAfterTheFirstCueUnlessItIsNegative) {
  struct Case {
    std::string before, chunk, after;
  } cases[] = {
      {"", "frame=1 time=00:00:03.50 bitrate=1k", "00:00:03"},
      {"00:00:01", "time=-00:00:00.02 bitrate=N/A", "00:00:01"},
      {"00:00:01", "time=N/A bitrate=N/A", "N/A bitr"},
      {"", "time=00:00:04.00 x time=00:00:09.00", "00:00:04"},
      {"", "time= 0:01 ", "0:01"},
      {"00:00:02", "no cue here", "00:00:02"},
      {"", "time=00:0", "00:0"},
  };
  for (const Case& c : cases) {
    ToolOutputState state;
    state.timeText = c.before;
    TakeInChunk(state, c.chunk);
    EXPECT_EQ(state.timeText, c.after) << c.chunk;
  }
}

TEST(TakeInChunk, KeepsTheFirstDurationFoundWhole) {
  ToolOutputState state;
  TakeInChunk(state, "Input #0\r\n  Duration: 00:03");  // the cue's end is missing
  EXPECT_EQ(state.durationText, "");
  TakeInChunk(state, "  Duration: 00:03:21.47, start: 0.000000, bitrate: 1 kb/s");
  EXPECT_EQ(state.durationText, "00:03:21.47");
  TakeInChunk(state, "  Duration: 00:00:09.00, start: 0.0");
  EXPECT_EQ(state.durationText, "00:03:21.47");
}

TEST(StatusOfChunk, TheFirstMatchingCueWins) {
  struct Case {
    std::string chunk, status;
  } cases[] = {
      {"video:1kB global headers:0kB muxing overhead", "任务完成"},
      {"global headers:0kB\r\nx: No such file or directory", "任务完成"},
      {"a: No such file or directory\r\nb: Input/output error", "输入输出错误"},
      {"in.mp4: No such file or directory", "文件不存在"},
      {"frame=1 time=00:00:01", "正常运行"},
      {"GLOBAL HEADERS:0KB", "正常运行"},
  };
  for (const Case& c : cases) EXPECT_EQ(StatusOfChunk(c.chunk), c.status) << c.chunk;

  // The status is worked out anew for every chunk: an end cue does not stick.
  ToolOutputState state;
  TakeInChunk(state, "global headers:0kB");
  TakeInChunk(state, "[aac] Qavg: 1");
  EXPECT_EQ(state.statusText, "正常运行");
}

}  // namespace
}  // namespace zuvola::detail
