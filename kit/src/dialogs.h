// Message boxes, the file-open dialog and the folder browser, with the automation's answer queue and records.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <deque>
#include <map>
#include <vector>

namespace zuvola::kit {

struct DialogRecord {
  int kind = 0;
  QString text;     // message; the file dialog's initial file name
  QString caption;  // caption; the folder browser's title
  QString filter;
  QString answer;   // the path given back
  int flags = 0;
  int result = 0;
  bool answeredByQueue = false;
  QString words;    // the texts of the dialog's own labels and buttons as shown, joined by "|"
  QPointer<QDialog> shown;  // the dialog or box while it exists
};

// Kit thread only.
struct DialogBook {
  std::deque<int> boxAnswers;
  std::map<int, std::deque<QString>> pathAnswers;
  std::vector<DialogRecord> records;
};
DialogBook& Dialogs();

// "description|*.a;*.b|..." as Qt's name filters ("description (*.a *.b)").
QStringList NameFiltersFrom(const QString& filter);

// For the automation, on the kit thread. Whether the record's dialog is on the screen.
bool DialogOpen(const DialogRecord& record);
// Closes every open dialog and box as its close box would; the number closed.
int CloseOpenDialogs();
// An open file dialog's list as it shows now: each file's cells as written (before a column shortens them), joined
// by "|", one file a line.
QString FileListTexts(const DialogRecord& record);
// The number of an open file dialog's size, type and date columns that are narrower than their texts; -1 when the
// record has no open file dialog with its detail list.
int CutFileListColumns(const DialogRecord& record);

}  // namespace zuvola::kit
