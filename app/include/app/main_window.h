// The main window of Zuvola: its navigation, pages, option controls and list views.
#pragma once

#include "xcgui.h"

namespace zuvola {

// Builds the main window hidden, registers the handlers of its elements and runs its kit loop on the calling
// thread; returns when the loop has ended.
void BuildMainWindow();

// The navigation tree's selection handler: shows the chosen item's page, hides the others and records the page's
// name (the about item leaves the name as it was).
int OnNavigationSelect(int itemId, BOOL* handled);
int OnNavigationSelectAdapter(int itemId, BOOL* handled);

// A colour for the kit: red | green * 256 | blue * 65536, each component masked to 8 bits first.
int MakeRgb(int red, int green, int blue);

}  // namespace zuvola
