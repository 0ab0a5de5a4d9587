// What the runner costs over running ffmpeg by itself.
//
// The same clips are compressed with the video line, once through RunToolWithPipe (with a progress callback) and
// once by starting ffmpeg directly with the same arguments and its output thrown away. Reported counters:
//   wall_ratio       the runner's wall time over the direct runs' wall time (goal: at most 1.02)
//   own_cpu_percent  this process's own processor time during the runner's runs, as a share of ffmpeg's (goal: at
//                    most 1%)
// A second benchmark follows a tool that writes a lot at once (seq writing some 2 MB): the runner must drain the
// pipe as fast as the tool fills it rather than hold the tool up between reads.
// Run by hand: build/bench/jobs_runner_bench [--benchmark_repetitions=3]
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "jobs/converters.h"
#include "jobs/tool_quoting.h"
#include "jobs/tool_runner.h"
#include "platform/command_line.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "quiet_run.h"

namespace {

using zuvola::bench::RunQuietly;

using zuvola::Converter;
using zuvola::PathRole;
using zuvola::QuoteConverterPath;

constexpr int kClipCount = 4;
constexpr int kClipSeconds = 4;

double Seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// The generated clips and the video lines that compress them, made once.
struct Clips {
  std::string folder;
  std::string ffmpeg = zuvola::ConverterPath(Converter::Ffmpeg);
  std::vector<std::string> lines;

  Clips() {
    std::string pattern = platform::TempFolder() + "zuvola-bench-XXXXXX";
    folder = mkdtemp(pattern.data());
    for (int i = 0; i < kClipCount; ++i) {
      std::string clip = folder + "/clip" + std::to_string(i) + ".mp4";
      std::string length = std::to_string(kClipSeconds);
      RunQuietly(ffmpeg, {"ffmpeg", "-y", "-f", "lavfi", "-i", "testsrc=duration=" + length + ":size=640x480:rate=25",
                          "-f", "lavfi", "-i", "sine=duration=" + length, "-c:v", "libx264", "-b:v", "2M",
                          "-pix_fmt", "yuv420p", "-shortest", clip});
      lines.push_back(" -y -i " + QuoteConverterPath(Converter::Ffmpeg, clip, PathRole::Input) +
                      " -vf scale=720:480 -b:v 600k " +
                      QuoteConverterPath(Converter::Ffmpeg, folder + "/clip" + std::to_string(i) + "_new.mp4",
                                         PathRole::Output));
    }
  }
  ~Clips() { RunQuietly("/bin/rm", {"rm", "-rf", folder}); }
};

const Clips& TheClips() {
  static Clips clips;
  return clips;
}

void BM_RunnerVersusDirect(benchmark::State& state) {
  const Clips& clips = TheClips();
  double runnerWall = 0, directWall = 0, ownCpu = 0, toolCpu = 0;
  std::string keptStatus;
  for (auto _ : state) {
    for (const std::string& line : clips.lines) {
      // Direct: ffmpeg alone, with the arguments the runner would give it.
      auto start = std::chrono::steady_clock::now();
      RunQuietly(clips.ffmpeg, platform::SplitCommandLine(line));
      directWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

      // Through the runner, with a callback that copies what it is given, as the video worker does.
      double ownBefore = CpuSeconds(RUSAGE_SELF), toolBefore = CpuSeconds(RUSAGE_CHILDREN);
      start = std::chrono::steady_clock::now();
      zuvola::RunToolWithPipe(clips.ffmpeg, 1, line,
                              [&](int, const std::string& status, const std::string& time, const std::string&) {
                                keptStatus = status + time;
                              });
      runnerWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ownCpu += CpuSeconds(RUSAGE_SELF) - ownBefore;
      toolCpu += CpuSeconds(RUSAGE_CHILDREN) - toolBefore;
    }
  }
  benchmark::DoNotOptimize(keptStatus);
  state.counters["wall_ratio"] = runnerWall / directWall;
  state.counters["own_cpu_percent"] = toolCpu > 0 ? 100.0 * ownCpu / toolCpu : 0.0;
  state.counters["runner_wall_s"] = runnerWall;
  state.counters["direct_wall_s"] = directWall;
}
BENCHMARK(BM_RunnerVersusDirect)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

void BM_RunnerOnBulkOutput(benchmark::State& state) {
  std::size_t logBytes = 0;
  for (auto _ : state) {
    std::string log;
    zuvola::RunToolWithPipe("/usr/bin/seq", 1, " 1 300000", nullptr, nullptr, &log);
    logBytes += log.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(logBytes));
}
BENCHMARK(BM_RunnerOnBulkOutput)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
