// The size a video item is scaled to, from its chosen resolution or the custom size typed into its options panel.
#pragma once

#include <string>

#include "tasks/task_records.h"

namespace zuvola {

// The item's custom size when both of its texts are whole decimal numbers (digits only) that come to at least 2 once
// taken down to the even number nearest below, which is what the H.264 encoder takes (641 x 361 gives 640 x 360);
// else the chosen resolution, unchanged.
TextPair VideoTargetSize(const VideoSettings& settings);

// The output pixels that the item's row shows for it: the target size as width "X" height.
std::string VideoOutputPixels(const VideoSettings& settings);

}  // namespace zuvola
