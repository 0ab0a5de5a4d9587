// A task list of ten thousand rows: filling its adapter and showing it, the memory it takes beyond an empty tree,
// and scrolling through it. Run from build/bench: ./kit_lists_bench (it draws offscreen). The goals: fill + first
// paint within 50 ms, at most 50 MB more than the empty tree, and a scroll to the end that builds only the rows
// then on screen (the counters built_by_scroll and rows_on_screen are equal).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/wide_text.h"
#include "xcgui.h"
#include "xcgui_automation.h"

namespace {

const bool kitLoaded = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return dlopen(ZUVOLA_DIST_DIR "/XCGUI.so", RTLD_NOW | RTLD_LOCAL) != nullptr;
}();

constexpr int kRows = 10000;
const char16_t* const kColumns[] = {u"title", u"check", u"insize", u"inpx", u"outsize", u"outpx",
                                    u"zip",   u"state", u"ID",     u"pos",  u"index",   u"isselect"};

std::u16string Wide(const std::string& text) { return zuvola::AnsiToWide(text); }

// Resident memory of the process in kB.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

struct ListWindow {
  ListWindow() {
    XInitXCGUI(u"f");
    window = XC_LoadLayout(Wide(ZUVOLA_SOURCE_DIR "/tests/kit/layouts/lists.xml").c_str(), nullptr);
    tree = XC_GetObjectByID(window, 13);
    XTree_SetItemHeightDefault(tree, 120, 140);
    XTree_SetItemTemplateXML(tree, Wide(ZUVOLA_SOURCE_DIR "/tests/kit/layouts/row.xml").c_str());
    adapter = XAdTree_Create();
    for (const char16_t* column : kColumns) XAdTree_AddColumn(adapter, column);
    XTree_BindAdapter(tree, adapter);
    XWnd_ShowWindow(window, SW_SHOW);
    XAuto_WaitIdle(window, 5000);
  }
  ~ListWindow() {
    XAuto_CloseWindow(window);
    XAuto_WaitIdle(nullptr, 1000);
  }

  // The rebuild of a task list: the view emptied, then every row appended and its cells written.
  void Fill() {
    XAdTree_DeleteItemAll(adapter);
    XTree_DeleteItemAll(tree);
    for (int i = 1; i <= kRows; ++i) {
      std::u16string index = Wide(std::to_string(i));
      int row = XAdTree_InsertItemTextEx(adapter, u"title", (u"视频" + index + u".mp4").c_str(), 0, -3);
      XAdTree_SetItemTextEx(adapter, row, u"check", u"567");
      XAdTree_SetItemTextEx(adapter, row, u"insize", u"15.2MB");
      XAdTree_SetItemTextEx(adapter, row, u"inpx", u"1920X1080");
      XAdTree_SetItemTextEx(adapter, row, u"outsize", u"未知");
      XAdTree_SetItemTextEx(adapter, row, u"outpx", u"720X480");
      XAdTree_SetItemTextEx(adapter, row, u"zip", u"未知");
      XAdTree_SetItemTextEx(adapter, row, u"state", u"等待压缩");
      XAdTree_SetItemTextEx(adapter, row, u"ID", (u"20240101-" + index).c_str());
      XAdTree_SetItemTextEx(adapter, row, u"pos", u"0");
      XAdTree_SetItemTextEx(adapter, row, u"index", index.c_str());
      XAdTree_SetItemTextEx(adapter, row, u"isselect", u"0");
    }
  }

  // The first paint with the rows on screen built: the adapter's notice of the new rows reaches the kit before
  // this call does, so the tree has built its rows when it paints.
  void Show() { XEle_RedrawEle(tree, TRUE); }

  HWINDOW window = nullptr;
  HELE tree = nullptr;
  HXCGUI adapter = nullptr;
};

void BM_TenThousandRowsFillAndFirstPaint(benchmark::State& state) {
  ListWindow list;
  long emptyKb = ResidentKb();
  for (auto _ : state) {
    list.Fill();
    list.Show();
  }
  state.counters["rss_growth_MB"] = static_cast<double>(ResidentKb() - emptyKb) / 1024.0;
}
BENCHMARK(BM_TenThousandRowsFillAndFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TenThousandRowsFill(benchmark::State& state) {
  ListWindow list;
  for (auto _ : state) list.Fill();
}
BENCHMARK(BM_TenThousandRowsFill)->Unit(benchmark::kMillisecond);

void BM_ScrollToTheEnd(benchmark::State& state) {
  ListWindow list;
  list.Fill();
  list.Show();
  int builtByScroll = 0;
  int onScreen = 0;
  for (auto _ : state) {
    XAuto_ScrollTree(list.tree, 0);
    int before = XAuto_GetTreeBuildCount(list.tree);
    XAuto_ScrollTree(list.tree, 1 << 30);
    XEle_RedrawEle(list.tree, TRUE);
    builtByScroll = XAuto_GetTreeBuildCount(list.tree) - before;
    onScreen = XAuto_GetTreeRowsOnScreen(list.tree, nullptr, 0);
  }
  state.counters["built_by_scroll"] = builtByScroll;
  state.counters["rows_on_screen"] = onScreen;
}
BENCHMARK(BM_ScrollToTheEnd)->Unit(benchmark::kMillisecond);

// Scrolling through the list in steps of 40 pixels, as a mouse wheel does, and painting after each step.
void BM_ScrollStep(benchmark::State& state) {
  ListWindow list;
  list.Fill();
  list.Show();
  int position = 0;
  for (auto _ : state) {
    position = XAuto_ScrollTree(list.tree, position + 40);
    if (position >= kRows * 120 - 1000) position = 0;
    XEle_RedrawEle(list.tree, TRUE);
  }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
