// Shortening a one-line text to the width it is drawn in.
#pragma once

#include <QFontMetrics>
#include <QString>

namespace zuvola::kit {

// The text whole when it fits in width pixels; otherwise cut at its end with "…", between whole characters. A file
// name keeps its extension after the "…" when there is room for it, so that its kind still shows.
QString ElideToWidth(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace zuvola::kit
