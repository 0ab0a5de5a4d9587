// What adding a folder of 1,000 videos costs over MediaInfo's own work on the same files.
//
// The real main window is built offscreen and shown on the video page. Each turn empties the video list, adds the
// folder with the folder button (the browser's answer queued) and waits until the rows are built and the window
// painted; then a bare loop of the library's own open / get / close runs over the same files. Reported counters:
//   ratio        the add's wall time (click to painted rows) over the bare loop's (goal: at most 1.2), each the best
//                of three turns
//   add_s, bare_s   those two times in seconds
//   rss_growth_kib  the process's resident memory after the last turn minus before the first
// Run by hand: build/bench/tasks_adding_bench
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "jobs_test_support.h"
#include "main_window_session.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tasks/list_views.h"
#include "tasks/row_actions.h"
#include "tasks/task_state.h"
#include "xcgui_automation.h"

namespace {

using namespace zuvola;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 1000;
constexpr int kRounds = 3;
constexpr int kAddFolderButton = 12;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
  }
  return 0;
}

// A folder with kFiles copies of one short clip under different names.
const std::string& ClipFolder() {
  static zuvola::testing::ScratchFolder folder;
  static const bool made = [] {
    std::string clip = folder / "clip0.mp4";
    if (!zuvola::testing::MakeClip(clip, 1, "320x240")) return false;
    std::string bytes;
    platform::ReadWholeFile(clip, bytes);
    for (int i = 1; i < kFiles; ++i) platform::WriteWholeFile(folder / ("clip" + std::to_string(i) + ".mp4"), bytes);
    return true;
  }();
  static const std::string path = made ? folder.path() : std::string();
  return path;
}

// MediaInfo's own loop over the files, bound directly: one handle, then open, the three values and close per file.
double BareLoopSeconds(const std::vector<std::string>& files) {
  void* library = dlopen("libmediainfo.so.0", RTLD_NOW);
  auto create = reinterpret_cast<void* (*)()>(dlsym(library, "MediaInfoA_New"));
  auto destroy = reinterpret_cast<void (*)(void*)>(dlsym(library, "MediaInfoA_Delete"));
  auto open = reinterpret_cast<std::size_t (*)(void*, const char*)>(dlsym(library, "MediaInfoA_Open"));
  auto close = reinterpret_cast<void (*)(void*)>(dlsym(library, "MediaInfoA_Close"));
  auto get = reinterpret_cast<const char* (*)(void*, int, std::size_t, const char*, int, int)>(
      dlsym(library, "MediaInfoA_Get"));
  auto started = Clock::now();
  void* handle = create();
  std::size_t characters = 0;
  for (const std::string& file : files) {
    open(handle, file.c_str());
    characters += std::string(get(handle, 0, 0, "FileSize", 1, 0)).size();
    characters += std::string(get(handle, 1, 0, "Sampled_Width", 1, 0)).size();
    characters += std::string(get(handle, 1, 0, "Sampled_Height", 1, 0)).size();
    close(handle);
  }
  destroy(handle);
  benchmark::DoNotOptimize(characters);
  return SecondsSince(started);
}

void FolderOfVideosAgainstBareProbeLoop(benchmark::State& state) {
  const std::string& folder = ClipFolder();
  if (folder.empty()) return state.SkipWithError("ffmpeg could not make the clip");
  std::vector<std::string> files;
  for (const auto& entry : platform::ListFolder(folder, "*.mp4")) files.push_back(entry.path);

  static std::unique_ptr<MainWindowSession> session = std::make_unique<MainWindowSession>();
  if (!session->Ready()) return state.SkipWithError("the main window did not come up");
  XWnd_ShowWindow(MainWindow, SW_SHOW);
  XAuto_SelectTreeItem(XAuto_FindElement(MainWindow, 5), 1);
  XAuto_WaitIdle(nullptr, 20000);
  long residentBefore = ResidentKiB();
  for (auto _ : state) {
    double addSeconds = 1e9, bareSeconds = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      XC_CallUiThread([](intptr_t) -> intptr_t { return ClearVideoList(), 0; }, 0);
      XAuto_WaitIdle(nullptr, 20000);

      auto started = Clock::now();
      XAuto_QueuePathAnswer(XAUTO_FOLDER_BROWSER, AnsiToWide(folder).c_str());
      XAuto_Click(XAuto_FindElement(MainWindow, kAddFolderButton));
      XAuto_WaitIdle(nullptr, 120000);  // the add, the rebuild and the rows built for the screen
      XWnd_RedrawWnd(MainWindow, TRUE);
      XAuto_WaitIdle(nullptr, 20000);
      addSeconds = std::min(addSeconds, SecondsSince(started));
      if (VideoTaskList.Count() != kFiles) state.SkipWithError("the folder add missed files");

      bareSeconds = std::min(bareSeconds, BareLoopSeconds(files));
    }
    auto rebuild = Clock::now();
    XC_CallUiThread([](intptr_t) -> intptr_t { return RefreshVideoList(), 0; }, 0);
    state.counters["rebuild_s"] = SecondsSince(rebuild);
    state.counters["ratio"] = addSeconds / bareSeconds;
    state.counters["add_s"] = addSeconds;
    state.counters["bare_s"] = bareSeconds;
  }
  state.counters["rss_growth_kib"] = static_cast<double>(ResidentKiB() - residentBefore);
  session.reset();
}

BENCHMARK(FolderOfVideosAgainstBareProbeLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
