// The navigation items' icons: a coloured tile per file kind with a white pictogram, on a transparent background
// so that they sit on the navigation's navy rows in every state.
#include <array>
#include <string>

#include "pictograms.h"
#include "pictures.h"

namespace zuvola::pictures {

namespace {

constexpr int kIconSize = 48;

struct NavigationIcon {
  const char* fileName;
  Pictogram kind;
};

constexpr std::array<NavigationIcon, 6> kIcons{{
    {"movie.png", Pictogram::Movie},
    {"image.png", Pictogram::Image},
    {"PDF.png", Pictogram::Pdf},
    {"WORD.png", Pictogram::Word},
    {"PPT.png", Pictogram::Ppt},
    {"about.png", Pictogram::About},
}};

}  // namespace

void DrawNavigationIcons(const PictureSink& sink) {
  for (const NavigationIcon& icon : kIcons) {
    Canvas canvas(kIconSize, kIconSize);
    DrawPictogramTile(canvas, icon.kind, 4, 3, kIconSize - 8, true);
    sink(icon.fileName, canvas);
  }
}

}  // namespace zuvola::pictures
