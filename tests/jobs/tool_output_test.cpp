// The reading rules of the runner, piece by piece: how a read becomes a chunk and what the runner takes from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

TEST(TakeInChunk, TakesTheTimeAfterTheFirstCueOnlyWhenItIsAClock) {
  struct Case {
    std::string before, chunk, after;
  } cases[] = {
      {"", "frame=1 time=00:00:03.50 bitrate=1k", "00:00:03"},
      {"00:00:01", "time=-00:00:00.02 bitrate=N/A", "00:00:01"},
      // ffmpeg 7 writes "time=N/A" before its first frame and after its summary: the bar keeps the last good time.
      {"00:00:01", "size=N/A time=N/A bitrate=N/A speed=N/A", "00:00:01"},
      {"00:00:05", "time=N/A bitr", "00:00:05"},
      {"", "time=00:00:04.00 x time=00:00:09.00", "00:00:04"},
      {"00:00:02", "time=00:00:04 ", "00:00:04"},
      {"00:00:02", "time= 0:01 ", "00:00:02"},
      {"00:00:02", "no cue here", "00:00:02"},
      {"00:00:02", "time=00:0", "00:00:02"},
      {"00:00:02", "time=0a:00:01.00", "00:00:02"},
      {"00:00:02", "time=00-00-01.00", "00:00:02"},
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

// ffmpeg's console output in short: banner, input summary, progress lines ending in blanks and CR, the last one in LF,
// and the final summary.
const std::string kFfmpegOutput =
    "ffmpeg version 5.1\n  configuration: --prefix=/usr --enable-gpl --enable-libx264\n"
    "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'in.mp4':\n"
    "  Duration: 00:00:04.00, start: 0.000000, bitrate: 118 kb/s\n"
    "Press [q] to stop, [?] for help\n"
    "frame=   25 fps=0.0 q=28.0 size=       0kB time=00:00:01.00 bitrate=   0.4kbits/s speed=2x    \r"
    "frame=   75 fps=50 q=28.0 size=      25kB time=00:00:03.00 bitrate=  68.2kbits/s speed=2x    \r"
    "frame=  100 fps=50 q=-1.0 Lsize=      56kB time=00:00:04.00 bitrate= 114.7kbits/s speed=2x    \n"
    "video:36kB audio:17kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 4.9%\n";

// The same run as ffmpeg 6.1 and later write it: sizes in KiB, "time=N/A" before the first frame and the summary
// before the last progress line.
const std::string kFfmpeg7Output =
    "ffmpeg version 7.1\n  configuration: --prefix=/usr --enable-gpl --enable-libx264\n"
    "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'in.mp4':\n"
    "  Duration: 00:00:04.00, start: 0.000000, bitrate: 118 kb/s\n"
    "Press [q] to stop, [?] for help\n"
    "frame=    0 fps=0.0 q=0.0 size=       0KiB time=N/A bitrate=N/A speed=N/A    \r"
    "frame=   25 fps=0.0 q=28.0 size=       0KiB time=00:00:01.00 bitrate=   0.4kbits/s speed=2x    \r"
    "frame=   75 fps=50 q=28.0 size=      25KiB time=00:00:03.00 bitrate=  68.2kbits/s speed=2x    \r"
    "[out#0/mp4 @ 0x55e0da5c5580] video:36KiB audio:17KiB subtitle:0KiB other streams:0KiB global headers:0KiB "
    "muxing overhead: 4.9%\n"
    "frame=  100 fps=50 q=-1.0 Lsize=      56KiB time=00:00:04.00 bitrate= 114.7kbits/s speed=2x    \n";

// Feeds the output in the given reads and checks what every report would show: the time is never a cut-off value
// and never goes back, and at the end the duration and the end cue have been found.
void ExpectCuesFoundWhole(const std::vector<std::string_view>& reads, const std::string& where) {
  ToolOutputState state;
  int lastSeconds = -1;
  bool endCueSeen = false;
  for (std::string_view read : reads) {
    ASSERT_FALSE(TakeInRead(state, read).empty()) << where;
    endCueSeen = endCueSeen || state.statusText == "任务完成";
    if (state.timeText.empty()) continue;
    static const std::vector<std::string> wholeTimes = {"00:00:01", "00:00:03", "00:00:04"};
    auto found = std::find(wholeTimes.begin(), wholeTimes.end(), state.timeText);
    ASSERT_NE(found, wholeTimes.end()) << where << ": " << state.timeText;
    int seconds = std::stoi(state.timeText.substr(6));
    EXPECT_GE(seconds, lastSeconds) << where;
    lastSeconds = seconds;
  }
  EXPECT_EQ(state.durationText, "00:00:04.00") << where;
  EXPECT_TRUE(endCueSeen) << where;
}

TEST(TakeInRead, FindsACueThatAReadCutsApartAtAnyByteInTheOutputOfOldAndNewFfmpeg) {
  for (const std::string& whole : {kFfmpegOutput, kFfmpeg7Output}) {
    const std::string_view output = whole;
    for (std::size_t cut = 1; cut < output.size(); ++cut) {
      ExpectCuesFoundWhole({output.substr(0, cut), output.substr(cut)}, "cut at " + std::to_string(cut));
    }
    // Many short reads: every cue spans several of them.
    for (std::size_t size : {1, 2, 3, 7, 13}) {
      std::vector<std::string_view> reads;
      for (std::size_t at = 0; at < output.size(); at += size) reads.push_back(output.substr(at, size));
      ExpectCuesFoundWhole(reads, "reads of " + std::to_string(size));
    }
  }
}

TEST(TakeInRead, ReturnsEachReadsOwnChunkAndKeepsNothingAcrossAZeroByte) {
  ToolOutputState state;
  EXPECT_EQ(TakeInRead(state, "a\n  Duration: 00:00"), "a\r\n  Duration: 00:00");
  EXPECT_EQ(TakeInRead(state, ":05.00, start: 0\n"), ":05.00, start: 0\r\n");
  EXPECT_EQ(state.durationText, "00:00:05.00");

  // The rest of a read after a zero byte is dropped, so the line it cut off is not joined to the next read.
  ToolOutputState dropped;
  TakeInRead(dropped, "time=00:0");
  EXPECT_EQ(TakeInRead(dropped, "0:02.00\0x"), "0:02.00");
  EXPECT_EQ(dropped.timeText, "00:00:02");
  TakeInRead(dropped, "frame=1 time=00:");
  TakeInRead(dropped, "\0junk");
  TakeInRead(dropped, "00:07.00 bitrate");
  EXPECT_EQ(dropped.timeText, "00:00:02");
}

TEST(StatusOfChunk, TheFirstMatchingCueWins) {
  struct Case {
    std::string chunk, status;
  } cases[] = {
      {"video:1kB global headers:0kB muxing overhead", "任务完成"},
      // ffmpeg 6.1 and later count in KiB; the headers' size is a number, whatever it is.
      {"video:45KiB audio:17KiB subtitle:0KiB other streams:0KiB global headers:0KiB muxing overhead: 4.7%", "任务完成"},
      {"global headers:12kB muxing", "任务完成"},
      {"x: No such file or directory\r\nglobal headers:3KiB", "任务完成"},
      {"global headers:kB", "正常运行"},
      {"global headers:0 kB", "正常运行"},
      {"global headers:0KB", "正常运行"},
      {"global headers:0Ki", "正常运行"},
      {"global headers:", "正常运行"},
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
