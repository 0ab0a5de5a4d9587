// The one palette of every picture the programs ship, so that the window buttons, the navigation icons, the logo
// and the welcome picture read as one product. The navy pair is the navigation's selected and hover colour.
#pragma once

#include "canvas.h"

namespace zuvola::pictures::palette {

inline const Rgba kNavy = Rgb(17, 35, 107);
inline const Rgba kNavyLight = Rgb(60, 74, 134);
inline const Rgba kNavyDeep = Rgb(10, 20, 66);
inline const Rgba kSky = Rgb(14, 156, 218);
inline const Rgba kSkyLight = Rgb(118, 214, 255);
inline const Rgba kWhite = Rgb(255, 255, 255);
inline const Rgba kShadow = Rgb(4, 10, 40);
inline const Rgba kCloseRed = Rgb(232, 57, 57);
inline const Rgba kCloseRedDeep = Rgb(186, 36, 42);
inline const Rgba kPaper = Rgb(246, 248, 253);
inline const Rgba kPaperLine = Rgb(222, 228, 242);
inline const Rgba kGood = Rgb(39, 196, 120);

}  // namespace zuvola::pictures::palette
