// What a kit call costs from a program thread (carried to the kit thread and back), and what loading a layout costs.
// Run from build/bench: ./kit_bench (it draws offscreen).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <string>

#include "common/wide_text.h"
#include "xcgui.h"
#include "xcgui_automation.h"

namespace {

// The benchmark lives outside the program folder: load the kit by its full path so the binder finds it by name.
const bool kitLoaded = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return dlopen(ZUVOLA_DIST_DIR "/XCGUI.so", RTLD_NOW | RTLD_LOCAL) != nullptr;
}();

const std::u16string& LayoutPath() {
  static const std::u16string path = zuvola::AnsiToWide(ZUVOLA_SOURCE_DIR "/tests/kit/layouts/controls.xml");
  return path;
}

// 10,000 calls of a small kit function from a program thread, each a round trip through the kit thread.
void BM_KitCallFromProgramThread(benchmark::State& state) {
  XInitXCGUI(u"f");
  HWINDOW window = XC_LoadLayout(LayoutPath().c_str(), nullptr);
  HELE progress = XC_GetObjectByID(window, 32);
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) XProgBar_SetPos(progress, i % 100);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  XAuto_CloseWindow(window);
  XAuto_WaitIdle(nullptr, 1000);
}
BENCHMARK(BM_KitCallFromProgramThread)->Unit(benchmark::kMillisecond);

void BM_LoadLayout(benchmark::State& state) {
  XInitXCGUI(u"f");
  for (auto _ : state) {
    HWINDOW window = XC_LoadLayout(LayoutPath().c_str(), nullptr);
    benchmark::DoNotOptimize(window);
    state.PauseTiming();
    XAuto_CloseWindow(window);
    XC_ProcessMessages();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadLayout)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
