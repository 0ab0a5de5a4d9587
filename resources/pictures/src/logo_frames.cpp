// The splash animation: the program's mark on its tile, breathing, while a bright arc runs round it. Every moving
// part completes a whole number of cycles over the frames, so the step from the last frame back to the first is
// the same as any other step and the loop shows no seam.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "palette.h"
#include "pictograms.h"
#include "pictures.h"

namespace zuvola::pictures {

namespace {

constexpr int kFrameCount = 130;
constexpr int kFrameSize = 240;
constexpr float kTurn = 2 * std::numbers::pi_v<float>;

// Full cycles over the whole loop of frames.
constexpr int kArcTurns = 2;
constexpr int kBreaths = 2;

constexpr float kOrbitRadius = 100;
constexpr float kOrbitWidth = 5;
constexpr float kTailSweep = kTurn * 0.3f;

void DrawFrame(Canvas& canvas, float phase) {
  const Point centre{kFrameSize / 2.0f, kFrameSize / 2.0f};

  // The orbit: a faint track, and a bright arc whose tail fades towards its start.
  canvas.Fill(Ring(centre, kOrbitRadius, kOrbitWidth), WithAlpha(palette::kSky, 0.18f));
  const float head = phase * kArcTurns * kTurn;
  const float tailStart = head - kTailSweep;
  canvas.Fill(Arc(centre, kOrbitRadius, kOrbitWidth, tailStart, kTailSweep), [&](Point p) {
    float along = std::fmod(std::atan2(p.y - centre.y, p.x - centre.x) - tailStart, kTurn);
    if (along < 0) along += kTurn;
    // Points of the round caps lie just outside the sweep: the one at the tail belongs to the faded end.
    if (along > kTailSweep) along = along - kTailSweep < kTurn - along ? kTailSweep : 0;
    const float t = along / kTailSweep;
    return Mix(WithAlpha(palette::kSky, 0.0f), palette::kSkyLight, t);
  });
  canvas.Fill(Circle({centre.x + kOrbitRadius * std::cos(head), centre.y + kOrbitRadius * std::sin(head)}, 5.5f),
              palette::kWhite);

  // The tile breathes a little together with its brackets.
  const float breath = 0.5f - 0.5f * std::cos(phase * kBreaths * kTurn);
  const float tileSize = 128 + 6 * breath;
  const float left = centre.x - tileSize / 2;
  const float top = centre.y - tileSize / 2;
  canvas.Fill(RoundedRect(left, top + 6, tileSize, tileSize, tileSize * 0.25f), WithAlpha(palette::kShadow, 0.4f),
              18);
  DrawMarkTile(canvas, left, top, tileSize, breath);
}

}  // namespace

void DrawLogoFrames(const PictureSink& sink) {
  // The frames do not depend on each other, so they are drawn on all cores; each frame's pixels depend only on
  // its number, so the files come out the same whatever the order.
  const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
  std::vector<std::jthread> threads;
  for (int first = 1; first <= workers; ++first) {
    threads.emplace_back([first, workers, &sink] {
      for (int n = first; n <= kFrameCount; n += workers) {
        Canvas canvas(kFrameSize, kFrameSize);
        DrawFrame(canvas, static_cast<float>(n - 1) / kFrameCount);
        sink("logo/logo (" + std::to_string(n) + ").png", canvas);
      }
    });
  }
}

}  // namespace zuvola::pictures
