#include "text_elide.h"

namespace zuvola::kit {
namespace {

// The extension of a file name (".mp4"), or "" when the text does not end in one: a dot after the first character,
// followed by one to five letters or digits with at least one letter, so that a number ("1.5") is not taken for one.
QString ExtensionOf(const QString& text) {
  const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0) return QString();
  const QString extension = text.mid(dot);
  if (extension.size() < 2 || extension.size() > 6) return QString();
  bool letter = false;
  for (qsizetype i = 1; i < extension.size(); ++i) {
    const QChar c = extension[i];
    if (!c.isLetterOrNumber() || c.unicode() > 0x7F) return QString();
    letter = letter || c.isLetter();
  }
  return letter ? extension : QString();
}

}  // namespace

QString ElideToWidth(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  const QString extension = ExtensionOf(text);
  if (!extension.isEmpty()) {
    const int stemWidth = width - metrics.horizontalAdvance(extension);
    const QString stem = metrics.elidedText(text.left(text.size() - extension.size()), Qt::ElideRight, stemWidth);
    // The stem keeps at least one character before its "…"; otherwise the end of the whole text is cut.
    if (stem.size() > 1) return stem + extension;
  }
  return metrics.elidedText(text, Qt::ElideRight, width);
}

}  // namespace zuvola::kit
