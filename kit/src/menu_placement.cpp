// Placing a popup menu; plain geometry, apart from the widgets so that it is tested on its own.
#include "window_menu.h"

namespace zuvola::kit {
namespace {

// Moves the menu's top-left corner so that the menu lies inside area, as far as the menu fits in it.
void Fit(QPoint& at, const QRect& anchor, const QSize& menu, const QRect& area) {
  const int right = area.x() + area.width();
  const int bottom = area.y() + area.height();
  if (at.x() + menu.width() > right) at.setX(right - menu.width());
  if (at.x() < area.x()) at.setX(area.x());
  if (at.y() + menu.height() > bottom) {
    // No room below the anchor: above it when the menu fits there, else as low as the area allows.
    const int above = anchor.y() - menu.height();
    at.setY(above >= area.y() ? above : bottom - menu.height());
  }
  if (at.y() < area.y()) at.setY(area.y());
}

}  // namespace

QPoint PlaceMenu(const QRect& anchor, const QSize& menu, const QRect& window, const QRect& screen) {
  QPoint at(anchor.x(), anchor.y() + anchor.height());
  Fit(at, anchor, menu, window);
  Fit(at, anchor, menu, screen);
  return at;
}

}  // namespace zuvola::kit
