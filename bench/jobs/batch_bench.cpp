// What a batch costs over running its converter lines by hand, and how the UI thread answers while it runs.
//
// The real main window is built offscreen; a batch of 20 image jobs and one of 3 video jobs are started with its
// start button, and the very lines the builder wrote are then run directly, one after the other, with their output
// thrown away. Reported counters:
//   wall_ratio   the batch's wall time (start click to the worker's end) over the direct runs' (goal: at most 1.03),
//                each the best of three turns
//   ui_p99_ms    the 99th percentile of the UI thread's answer to a kit call made while the batch runs (goal: at
//                most 16 ms)
// Run by hand: build/bench/jobs_batch_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/shell_globals.h"
#include "jobs/batch_workers.h"
#include "jobs/converters.h"
#include "main_window_session.h"
#include "platform/command_line.h"
#include "platform/paths.h"
#include "tasks/item_making.h"
#include "tasks/list_family.h"
#include "tasks/task_state.h"
#include "xcgui_automation.h"
#include "quiet_run.h"

namespace {

using namespace zuvola;
using zuvola::bench::RunQuietly;
using Clock = std::chrono::steady_clock;

constexpr int kStartButton = 27;
constexpr int kNavigationTree = 5;
constexpr int kRounds = 3;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Made by the first benchmark, ended by main before the program's exit handlers run.
std::unique_ptr<MainWindowSession> session;

// The main window, shown; false when it did not come up.
bool EnsureSession() {
  if (!session) {
    session = std::make_unique<MainWindowSession>();
    if (session->Ready()) {
      XWnd_ShowWindow(MainWindow, SW_SHOW);
      XAuto_WaitIdle(nullptr, 20000);
    }
  }
  return session->Ready();
}

std::string MediaFolder() {
  static const std::string folder = [] {
    std::string pattern = platform::TempFolder() + "zuvola-batch-bench-XXXXXX";
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

// Starts the page's batch with the start button and measures it, while a probe thread times kit calls answered by
// the UI thread. Then runs the lines the builder wrote directly.
template <typename Item>
void CompareWithDirectRuns(benchmark::State& state, const ListFamily<Item>& family, int navigationItem,
                           Converter converter, const std::vector<Item>& items) {
  if (!EnsureSession()) return state.SkipWithError("the main window did not come up");
  family.list.Clear();
  for (const Item& item : items) family.list.Append(item);
  XC_CallUiThread([](intptr_t refresh) -> intptr_t { return reinterpret_cast<void (*)()>(refresh)(), 0; },
                  reinterpret_cast<intptr_t>(family.refresh));
  XAuto_SelectTreeItem(XAuto_FindElement(MainWindow, kNavigationTree), navigationItem);
  XAuto_WaitIdle(nullptr, 20000);

  std::string tool = ConverterPath(converter);
  for (auto _ : state) {
    // The two ways take turns, and each keeps its best time: on a machine shared with other work the slowest runs
    // say more about the neighbours than about the batch.
    double batchSeconds = 1e9, directSeconds = 1e9;
    std::vector<double> answers;
    for (int round = 0; round < kRounds; ++round) {
      std::atomic<bool> running{true};
      std::thread probe([&] {
        while (running) {
          auto asked = Clock::now();
          XC_CallUiThread([](intptr_t) -> intptr_t { return 0; }, 0);
          answers.push_back(SecondsSince(asked) * 1000);
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      });
      auto started = Clock::now();
      XAuto_QueueMessageBoxAnswer(XC_MB_OK);
      XAuto_Click(XAuto_FindElement(MainWindow, kStartButton));
      XAuto_WaitIdle(MainWindow, 20000);  // the click's handler has run: the worker is started
      while (RunningBatchWorkers() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      batchSeconds = std::min(batchSeconds, SecondsSince(started));
      running = false;
      probe.join();
      for (const Item& item : family.list.Snapshot()) {
        if (item.common.progress != 100) state.SkipWithError("an item of the batch did not finish");
      }

      auto direct = Clock::now();
      for (const Item& item : family.list.Snapshot()) {
        if (!RunQuietly(tool, platform::SplitCommandLine(item.toolArguments))) state.SkipWithError("a direct run failed");
      }
      directSeconds = std::min(directSeconds, SecondsSince(direct));
    }

    std::sort(answers.begin(), answers.end());
    state.counters["wall_ratio"] = batchSeconds / directSeconds;
    state.counters["ui_p99_ms"] = answers.empty() ? 0 : answers[std::min(answers.size() - 1, answers.size() * 99 / 100)];
    state.counters["batch_s"] = batchSeconds;
    state.counters["direct_s"] = directSeconds;
  }
}

template <typename Item>
Item NewItemFor(const std::string& path, Item (*make)(const std::string&, const MeasuredFile&, const std::string&)) {
  return make(path, MeasureFile(path, Measurement::FileSize, nullptr), "");
}

void ImageBatch(benchmark::State& state) {
  std::vector<ImageItem> items;
  for (int i = 0; i < 20; ++i) {
    std::string path = MediaFolder() + "/photo" + std::to_string(i) + ".png";
    RunQuietly(ConverterPath(Converter::Magick),
               {"convert", "-seed", std::to_string(i), "-size", "1280x960", "plasma:fractal", "png:" + path});
    items.push_back(NewItemFor(path, NewImageItem));
  }
  CompareWithDirectRuns(state, ImageFamily(), 2, Converter::Magick, items);
}
BENCHMARK(ImageBatch)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void VideoBatch(benchmark::State& state) {
  std::vector<VideoItem> items;
  for (int i = 0; i < 3; ++i) {
    std::string path = MediaFolder() + "/clip" + std::to_string(i) + ".mp4";
    RunQuietly(ConverterPath(Converter::Ffmpeg),
               {"ffmpeg", "-y", "-f", "lavfi", "-i", "testsrc=duration=8:size=1280x720:rate=25", "-f", "lavfi", "-i",
                "sine=duration=8", "-c:v", "libx264", "-b:v", "3M", "-pix_fmt", "yuv420p", "-shortest", path});
    items.push_back(NewItemFor(path, NewVideoItem));
  }
  CompareWithDirectRuns(state, VideoFamily(), 1, Converter::Ffmpeg, items);
}
BENCHMARK(VideoBatch)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  session.reset();
  RunQuietly("/bin/rm", {"rm", "-rf", MediaFolder()});
  return 0;
}
