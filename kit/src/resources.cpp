/*
 * Keeps one process-wide pack of named pictures, colours and fonts. LoadResourcePack fills it from
 * <resources> XML, and ParseColor, ParseFont and ParsePicture consult it for "@name" values while
 * parsing other values directly. A reset hook empties the pack when the kit resets or stops, and
 * XC_LoadResource runs the loading on the kit thread.
 */
#include "resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <map>

#include "kit_thread.h"
#include "text.h"

namespace zuvola::kit {
namespace {

struct Pack {
  std::map<QString, PictureRef> pictures;
  std::map<QString, QColor> colors;
  std::map<QString, QFont> fonts;
};

Pack& Loaded() {
  static auto* pack = new Pack();
  return *pack;
}

// The comma expression registers the hook during static initialisation; on a reset the pack is
// replaced by an empty one, which releases its picture references.
const bool resetRegistered = (AddResetHook([] { Loaded() = Pack(); }), true);

PictureRef LoadPicturePart(const QString& path, const QString& rectText, bool stretch) {
  PictureRef whole = LoadPictureFile(path, stretch);
  if (whole == nullptr || rectText.isEmpty()) return whole;
  QStringList parts = rectText.split(QLatin1Char(','));
  // Anything but four comma-separated parts gives the whole picture, and parts that are not
  // numbers become 0; for example, "10,20,32,32" cuts the 32×32 area at (10,20).
  if (parts.size() != 4) return whole;
  return CutPicture(std::move(whole), QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()),
                    stretch);
}

}  // namespace

QString ResolveProgramPath(const QString& path) {
  if (path.isEmpty() || QDir::isAbsolutePath(path)) return path;
  return QCoreApplication::applicationDirPath() + QLatin1Char('/') + path;
}

bool LoadResourcePack(const QString& path) {
  QFile file(ResolveProgramPath(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  QXmlStreamReader xml(&file);
  Pack& pack = Loaded();
  // Unless the root tag is <resources>, false is returned and nothing is added.
  if (!xml.readNextStartElement() || xml.name() != QLatin1String("resources")) return false;
  {
    while (xml.readNextStartElement()) {
      auto attributes = xml.attributes();
      QString name = attributes.value(QLatin1String("name")).toString();
      if (xml.name() == QLatin1String("picture")) {
        QString rect;
        // The rectangle is built only when x is present; missing y, width or height become empty
        // strings, which read as 0.
        if (attributes.hasAttribute(QLatin1String("x"))) {
          rect = QStringList{attributes.value(QLatin1String("x")).toString(),
                             attributes.value(QLatin1String("y")).toString(),
                             attributes.value(QLatin1String("width")).toString(),
                             attributes.value(QLatin1String("height")).toString()}
                     .join(QLatin1Char(','));
        }
        // Here stretching is on only for exactly "true", the opposite default to a layout's <bk>
        // tag.
        bool stretch = attributes.value(QLatin1String("stretch")) == QLatin1String("true");
        if (auto picture = LoadPicturePart(attributes.value(QLatin1String("file")).toString(), rect, stretch)) {
          // An entry with the same name replaces the older one, while a picture that fails to load
          // leaves the older one in place.
          pack.pictures[name] = picture;
        }
      } else if (xml.name() == QLatin1String("color")) {
        // A pack colour given as "@name" resolves against colours already loaded, including those
        // earlier in the same pack.
        if (auto color = ParseColor(attributes.value(QLatin1String("value")).toString())) {
          if (attributes.hasAttribute(QLatin1String("alpha"))) {
            color->setAlpha(attributes.value(QLatin1String("alpha")).toInt());
          }
          pack.colors[name] = *color;
        }
      } else if (xml.name() == QLatin1String("font")) {
        // The font is rebuilt as ParseFont's text form; for example, family Arial, size 14 and
        // bold=true give "Arial,14,bold".
        QString fontText = attributes.value(QLatin1String("family")).toString() + QLatin1Char(',') +
                       attributes.value(QLatin1String("size")).toString() +
                       (attributes.value(QLatin1String("bold")) == QLatin1String("true") ? QStringLiteral(",bold")
                                                                                       : QString());
        if (auto font = ParseFont(fontText)) pack.fonts[name] = *font;
      }
      // This skips the rest of the tag, including unknown tags and anything nested in them.
      xml.skipCurrentElement();
    }
  }
  // Entries read before an XML error stay loaded, even though false is returned.
  return !xml.hasError();
}

std::optional<QColor> ParseColor(const QString& value) {
  if (value.startsWith(QLatin1Char('@'))) {
    auto found = Loaded().colors.find(value.mid(1));
    if (found == Loaded().colors.end()) return std::nullopt;
    return found->second;
  }
  // QColor::fromString accepts "#rrggbb", "#aarrggbb" and colour names; an invalid colour gives
  // nullopt.
  QColor color = QColor::fromString(value);
  if (!color.isValid()) return std::nullopt;
  return color;
}

std::optional<QFont> ParseFont(const QString& value) {
  if (value.startsWith(QLatin1Char('@'))) {
    auto found = Loaded().fonts.find(value.mid(1));
    if (found == Loaded().fonts.end()) return std::nullopt;
    return found->second;
  }
  QStringList parts = value.split(QLatin1Char(','));
  QFont font;
  // The named family comes first, with the default family kept as a fallback. A missing,
  // non-numeric or non-positive size leaves the default size, so ",12" sets only the size.
  if (!parts.value(0).trimmed().isEmpty()) font.setFamilies({parts[0].trimmed(), font.family()});
  if (int size = parts.value(1).trimmed().toInt(); size > 0) font.setPixelSize(size);
  if (parts.value(2).trimmed() == QLatin1String("bold")) font.setBold(true);
  return font;
}

PictureRef ParsePicture(const QString& value, bool stretch) {
  if (value.startsWith(QLatin1Char('@'))) {
    auto found = Loaded().pictures.find(value.mid(1));
    return found == Loaded().pictures.end() ? nullptr : found->second;
  }
  // Only the first '|' splits the path from the rectangle, as in "a.png|0,0,16,16".
  int bar = value.indexOf(QLatin1Char('|'));
  if (bar < 0) return LoadPictureFile(value, stretch);
  return LoadPicturePart(value.left(bar), value.mid(bar + 1), stretch);
}

}  // namespace zuvola::kit

using namespace zuvola::kit;

XC_API BOOL XC_LoadResource(const char16_t* pFileName) {
  QString path = FromWide(pFileName);
  // When the kit has stopped, OnKit returns a value-initialised BOOL instead of the result.
  return OnKit([&] { return LoadResourcePack(path) ? TRUE : FALSE; });
}
