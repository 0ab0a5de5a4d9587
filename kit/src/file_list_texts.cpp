/*
 * Writes the file dialog's texts: sizes in 1024-based units, type names, and dates in the default
 * locale. FileListModel passes every request through unchanged, except display text for the size,
 * type and date columns when its source is a QFileSystemModel.
 */
#include "file_list_texts.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zuvola::kit {

QString FileSizeText(qint64 bytes) {
  static const char* const kUnits[] = {"B", "KB", "MB", "GB"};
  constexpr int kLargestUnit = 3;
  int unit = 0;
  double scale = 1.0;
  // For 1536 bytes, 1536 ≥ 1024 picks KB, and 1536 < 1048576 stops the loop, giving 150 hundredths
  // and "1.5 KB". Exactly 1024 gives "1 KB". The loop stops at GB, so larger sizes read as
  // thousands of GB.
  while (unit < kLargestUnit && static_cast<double>(bytes) >= scale * 1024.0) {
    scale *= 1024.0;
    ++unit;
  }
  // Halves are rounded away from zero; the number is written without trailing zeros.
  const double hundredths = std::round(static_cast<double>(bytes) / scale * 100.0);
  char number[64];
  // %g drops trailing zeros: 150.00 is written "150".
  std::snprintf(number, sizeof number, "%.13g", hundredths / 100.0);
  return QString::fromLatin1(number) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

QString FileTypeText(bool folder, const QString& suffix, const QString& systemName) {
  if (folder) return QStringLiteral("文件夹");
  // A system name with any Han character counts as Chinese and is used as it is.
  const bool chinese =
      std::any_of(systemName.begin(), systemName.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
  if (chinese) return systemName;
  const QString file = QStringLiteral("文件");
  return suffix.isEmpty() ? file : suffix.toUpper() + QLatin1Char(' ') + file;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (role != Qt::DisplayRole || files == nullptr || !index.isValid()) return QIdentityProxyModel::data(index, role);
  const QModelIndex source = mapToSource(index);
  switch (index.column()) {
    case kSizeColumn:
      // Folders get an empty size.
      return files->isDir(source) ? QString() : FileSizeText(files->size(source));
    case kTypeColumn:
      return FileTypeText(files->isDir(source), files->fileInfo(source).suffix(),
                          QIdentityProxyModel::data(index, role).toString());
    case kDateColumn:
      // QLocale() is the process default locale, not the system's.
      return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    default:
      return QIdentityProxyModel::data(index, role);
  }
}

}  // namespace zuvola::kit
