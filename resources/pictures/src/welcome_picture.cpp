// The welcome picture: the program's name and what it does on the left, above the free space where the welcome
// window places its add-file button, and on the right a sketch of the task list shrinking a video, a picture and
// a PDF. The top band stays dark and quiet because the window buttons sit on it. The picture is stretched to fill
// the window, so it keeps the shape of the window's usual size.
#include <array>
#include <string>

#include "palette.h"
#include "pictograms.h"
#include "pictures.h"

namespace zuvola::pictures {

namespace {

constexpr int kWidth = 1754;
constexpr int kHeight = 1083;

void DrawBackdrop(Canvas& canvas) {
  const Shape everything = RoundedRect(0, 0, kWidth, kHeight, 0);
  canvas.Fill(everything, LinearGradient({0, 0}, palette::kNavyDeep, {kWidth * 0.8f, kHeight * 1.2f}, palette::kNavy));
  canvas.Fill(everything, RadialGradient({kWidth * 0.86f, kHeight * 0.9f}, 950, WithAlpha(palette::kSky, 0.55f),
                                         WithAlpha(palette::kSky, 0.0f)));
  canvas.Fill(everything, RadialGradient({kWidth * 0.12f, kHeight * 0.15f}, 700,
                                         WithAlpha(palette::kNavyLight, 0.55f), WithAlpha(palette::kNavyLight, 0.0f)));
  // Quiet rings echo the splash's orbit.
  for (const auto& [radius, alpha] : {std::pair{340.0f, 0.07f}, {450.0f, 0.05f}, {560.0f, 0.035f}})
    canvas.Fill(Ring({1520, 230}, radius, 2), WithAlpha(palette::kWhite, alpha));
  canvas.Fill(Circle({1520 - 340 * 0.8f, 230 + 340 * 0.6f}, 7), WithAlpha(palette::kSkyLight, 0.6f));
  canvas.Fill(Circle({1520 + 450 * 0.28f, 230 + 450 * 0.96f}, 5), WithAlpha(palette::kWhite, 0.35f));
}

void DrawIntroduction(Canvas& canvas, const Lettering& lettering) {
  constexpr float left = 150;
  canvas.Fill(RoundedRect(left, 292, 118, 118, 30), WithAlpha(palette::kShadow, 0.5f), 22);
  DrawMarkTile(canvas, left, 280, 118, 0.4f);
  lettering.Draw(canvas, "Zuvola", left - 6, 545, 128, palette::kWhite);
  lettering.Draw(canvas, "让视频、图片和 PDF 文件变得更小", left, 628, 46, WithAlpha(palette::kWhite, 0.9f));
  lettering.Draw(canvas, "选择一个文件，马上开始压缩", left, 688, 30, WithAlpha(palette::kSkyLight, 0.85f));
  // An accent rule under the name ties the lettering to the palette, and still reads without a font.
  canvas.Fill(RoundedRect(left, 580 - 12, 72, 6, 3),
              LinearGradient({left, 0}, palette::kSky, {left + 72, 0}, palette::kSkyLight));
}

struct TaskRow {
  Pictogram kind;
  float before;    // share of the width for the original size
  float after;     // share for the compressed size
  float progress;  // how far the row's compression has come
};

void DrawTaskCard(Canvas& canvas) {
  constexpr float left = 930, top = 250, width = 650, height = 580;
  canvas.Fill(RoundedRect(left, top + 24, width, height, 30), WithAlpha(palette::kShadow, 0.55f), 60);
  canvas.Fill(RoundedRect(left, top, width, height, 30), palette::kPaper);

  // The card's title band in the navigation's colours, with the window buttons' dots.
  canvas.Fill(Subtract(RoundedRect(left, top, width, 84, 30), RoundedRect(left - 1, top + 60, width + 2, 40, 0)),
              LinearGradient({left, top}, palette::kNavy, {left + width, top}, palette::kNavyLight));
  canvas.Fill(RoundedRect(left, top + 40, width, 20, 0),
              LinearGradient({left, top}, palette::kNavy, {left + width, top}, palette::kNavyLight));
  DrawMark(canvas, left + 28, top + 12, 36, 0.4f, palette::kWhite);
  canvas.Fill(RoundedRect(left + 78, top + 24, 150, 12, 6), WithAlpha(palette::kWhite, 0.55f));
  for (int i = 0; i < 3; ++i)
    canvas.Fill(Circle({left + width - 36 - i * 28.0f, top + 30}, 7), WithAlpha(palette::kWhite, 0.35f + 0.2f * i));

  const std::array<TaskRow, 3> rows{{
      {Pictogram::Movie, 0.62f, 0.18f, 1.0f},
      {Pictogram::Image, 0.48f, 0.14f, 0.72f},
      {Pictogram::Pdf, 0.40f, 0.20f, 0.38f},
  }};
  constexpr float rowTop = top + 88, rowHeight = 160, barLeft = left + 150, barWidth = width - 150 - 48;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TaskRow& row = rows[i];
    const float y = rowTop + i * rowHeight;
    if (i > 0) canvas.Fill(RoundedRect(left + 40, y, width - 80, 2, 1), palette::kPaperLine);
    DrawPictogramTile(canvas, row.kind, left + 40, y + 38, 84, true);
    canvas.Fill(RoundedRect(barLeft, y + 46, 250, 18, 9), Rgb(196, 205, 228));
    // The original size, an arrow, and the much smaller result.
    const float beforeWidth = barWidth * row.before;
    canvas.Fill(RoundedRect(barLeft, y + 80, beforeWidth, 12, 6), Rgb(214, 221, 238));
    const float arrowX = barLeft + beforeWidth + 16;
    canvas.Fill(Union(Segment({arrowX, y + 86}, {arrowX + 22, y + 86}, 3),
                      Union(Segment({arrowX + 14, y + 79}, {arrowX + 22, y + 86}, 3),
                            Segment({arrowX + 14, y + 93}, {arrowX + 22, y + 86}, 3))),
                palette::kNavyLight);
    canvas.Fill(RoundedRect(arrowX + 38, y + 80, barWidth * row.after, 12, 6), palette::kGood);
    // Progress of the row's compression.
    canvas.Fill(RoundedRect(barLeft, y + 114, barWidth, 10, 5), palette::kPaperLine);
    canvas.Fill(RoundedRect(barLeft, y + 114, barWidth * row.progress, 10, 5),
                LinearGradient({barLeft, 0}, palette::kSky, {barLeft + barWidth, 0}, palette::kSkyLight));
  }

  // A round badge with a downward arrow: smaller files.
  const Point badge{left + width - 10, top + height - 20};
  canvas.Fill(Circle({badge.x, badge.y + 10}, 62), WithAlpha(palette::kShadow, 0.45f), 30);
  canvas.Fill(Circle(badge, 62), LinearGradient({badge.x, badge.y - 62}, Rgb(72, 224, 150), {badge.x, badge.y + 62},
                                                Rgb(22, 170, 98)));
  canvas.Fill(Union(Segment({badge.x, badge.y - 28}, {badge.x, badge.y + 24}, 10),
                    Union(Segment({badge.x - 22, badge.y + 2}, {badge.x, badge.y + 24}, 10),
                          Segment({badge.x + 22, badge.y + 2}, {badge.x, badge.y + 24}, 10))),
              palette::kWhite);
}

}  // namespace

Canvas DrawWelcomePicture(const Lettering& lettering) {
  Canvas canvas(kWidth, kHeight);
  DrawBackdrop(canvas);
  DrawIntroduction(canvas, lettering);
  DrawTaskCard(canvas);
  return canvas;
}

}  // namespace zuvola::pictures
