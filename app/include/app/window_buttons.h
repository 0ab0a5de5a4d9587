// The skins of the window buttons (menu, minimise, maximise, close) that the main and the welcome window share.
#pragma once

#include "xcgui.h"

namespace zuvola {

// Skins the window button with that id (1 menu, 2 minimise, 3 maximise, 4 close) of a window: its own background
// off, its background manager cleared, and the three cuts of its strip added for the states 16, 32 and 64.
void SkinWindowButton(HWINDOW window, int id);

}  // namespace zuvola
