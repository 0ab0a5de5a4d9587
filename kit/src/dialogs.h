// Message boxes, the file-open dialog and the folder browser, with the automation's answer queue and records.
#pragma once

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

}  // namespace zuvola::kit
