// Resource packs (shared pictures, colours and fonts by name) and the value forms that layouts and packs share.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

#include "images.h"

namespace zuvola::kit {

// A path as layouts and packs give it: absolute as it is, otherwise below the program folder.
QString ResolveProgramPath(const QString& path);

// Loads a pack; its entries join (and by name replace) those of packs loaded before. False when unreadable.
bool LoadResourcePack(const QString& path);

// "@name" looks the value up in the loaded packs; anything else is the value itself:
//   colour  "#rrggbb" or "#aarrggbb" (alpha first) or a colour name;
//   font    "family,pixel size[,bold]" (either part may be empty);
//   picture a path, optionally followed by "|x,y,width,height" to cut a part of it.
std::optional<QColor> ParseColor(const QString& value);
std::optional<QFont> ParseFont(const QString& value);
PictureRef ParsePicture(const QString& value, bool stretch);

}  // namespace zuvola::kit
