// How long the build spends drawing and encoding each picture set. The whole generator run should stay well
// under a few seconds, since it runs whenever the generator changes.
#include <benchmark/benchmark.h>

#include <atomic>

#include "picture_files.h"
#include "pictures.h"

namespace {

using namespace zuvola::pictures;

// Draws and encodes like the generator does, but keeps the bytes in memory.
void EncodeAll(benchmark::State& state, void (*draw)(const PictureSink&)) {
  for (auto _ : state) {
    std::atomic<std::size_t> bytes = 0;
    draw([&](const std::string&, const Canvas& picture) { bytes += EncodePng(picture).size(); });
    benchmark::DoNotOptimize(bytes.load());
  }
}

void WindowButtonStrips(benchmark::State& state) { EncodeAll(state, DrawWindowButtonStrips); }
void NavigationIcons(benchmark::State& state) { EncodeAll(state, DrawNavigationIcons); }
void LogoFrames(benchmark::State& state) { EncodeAll(state, DrawLogoFrames); }

void LogoFramesDrawingOnly(benchmark::State& state) {
  for (auto _ : state) {
    std::atomic<int> frames = 0;
    DrawLogoFrames([&](const std::string&, const Canvas&) { ++frames; });
    benchmark::DoNotOptimize(frames.load());
  }
}

void WelcomePictureDrawing(benchmark::State& state) {
  const Lettering lettering("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
  for (auto _ : state) benchmark::DoNotOptimize(DrawWelcomePicture(lettering).Width());
}

void WelcomePictureEncoding(benchmark::State& state) {
  const Lettering lettering("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
  const Canvas picture = DrawWelcomePicture(lettering);
  for (auto _ : state) benchmark::DoNotOptimize(EncodePng(picture).size());
}

BENCHMARK(WindowButtonStrips)->Unit(benchmark::kMillisecond);
BENCHMARK(NavigationIcons)->Unit(benchmark::kMillisecond);
BENCHMARK(LogoFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(LogoFramesDrawingOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(WelcomePictureDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(WelcomePictureEncoding)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
