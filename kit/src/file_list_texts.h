// The texts of the file dialog's detail list: sizes, type names and dates in the programs' Chinese.
#pragma once

#include <QIdentityProxyModel>
#include <QString>

namespace zuvola::kit {

// The columns of the file dialog's detail list: name, size, type and date, as Qt's file model numbers them.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// A file's size as the programs' task lists write it: a number with at most two decimals, one blank and a
// 1024-based unit "B", "KB", "MB" or "GB", each boundary taking the larger unit ("1.5 KB", "150 MB").
QString FileSizeText(qint64 bytes);

// A list entry's type name: "文件夹" for a folder; for a file, systemName (the system's name for its kind) when that
// is a Chinese one, else its suffix in capitals before "文件" ("AVIF 文件"), or "文件" alone without a suffix.
QString FileTypeText(bool folder, const QString& suffix, const QString& systemName);

// Stands between Qt's file model and the dialog's views and writes the size, type and date columns anew: the model
// writes sizes in "KiB" and "MiB", names folders "Folder" from its own English and writes dates in the system's
// locale, which is English on many systems, while every other word of the dialog is Chinese.
class FileListModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override;
};

}  // namespace zuvola::kit
