#include "dialogs.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include "file_list_texts.h"
#include "kit_thread.h"
#include "text.h"
#include "thread_queue.h"
#include "window.h"
#include "xcgui_automation.h"

namespace zuvola::kit {
namespace {

const bool resetRegistered = (AddResetHook([] { Dialogs() = DialogBook(); }), true);

// The answer a waiting caller gets; set on the kit thread, read on the caller's thread.
struct Answer {
  std::atomic<bool> done{false};
  int result = 0;
  QString path;
  std::shared_ptr<ThreadQueue> waiter;

  void Give(int value, const QString& chosen) {
    result = value;
    path = chosen;
    done.store(true);
    waiter->Wake();
  }
};
using AnswerRef = std::shared_ptr<Answer>;

// Opens a dialog on the kit thread without waiting there, and waits on the calling thread for its answer while
// that thread's own kit messages go on: the modal loop of the original platform.
AnswerRef OpenAndWait(const std::function<void(const AnswerRef&)>& open) {
  auto answer = std::make_shared<Answer>();
  answer->waiter = CurrentThreadQueue();
  OnKit([&] { open(answer); });
  if (!answer->done.load() && !EnsureKitRunning()) return answer;
  answer->waiter->PumpUntil([&] { return answer->done.load() || !EnsureKitRunning(); });
  return answer;
}

QWidget* OwnerWidget(HWINDOW owner) {
  auto* window = Lookup<Window>(owner);
  return window != nullptr ? window->view() : nullptr;
}

std::size_t Record(DialogRecord record) {
  Dialogs().records.push_back(std::move(record));
  return Dialogs().records.size() - 1;
}

// A message box answered by the automation's queue: true when an answer was waiting, which the caller then has.
bool AnswerBoxFromQueue(const AnswerRef& answer, std::size_t index) {
  auto& queued = Dialogs().boxAnswers;
  if (queued.empty()) return false;
  Dialogs().records[index].result = queued.front();
  Dialogs().records[index].answeredByQueue = true;
  answer->Give(queued.front(), QString());
  queued.pop_front();
  return true;
}

// A file dialog or folder browser answered by the automation's queue, as AnswerBoxFromQueue.
bool AnswerPathFromQueue(int kind, const AnswerRef& answer, std::size_t index) {
  auto& queue = Dialogs().pathAnswers[kind];
  if (queue.empty()) return false;
  Dialogs().records[index].answer = queue.front();
  Dialogs().records[index].answeredByQueue = true;
  answer->Give(0, queue.front());
  queue.pop_front();
  return true;
}

// A dialog goes without finishing when its owner window is destroyed under it (closed from code, or the kit's
// session ended). Its caller still waits for an answer, so it then gets the one that closing the dialog gives.
void AnswerIfDestroyedUnanswered(QDialog* dialog, const AnswerRef& answer, int result) {
  QObject::connect(dialog, &QObject::destroyed, [answer, result] {
    if (!answer->done.load()) answer->Give(result, QString());
  });
}

// Shows a dialog that blocks every window of the program, whichever thread owns it, until it closes. QDialog's
// open() would make it modal to its owner window alone.
void ShowToWholeProgram(QDialog* dialog) {
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
}

// The kit names the buttons of its dialogs and boxes itself, in the programs' language: Qt's Chinese translations
// may be missing on the system, and its English buttons would then stand among Chinese texts.
const QString kOpenWord = QStringLiteral("打开");
// The file dialog's first size at least.
constexpr int kFileDialogWidth = 860;
constexpr int kFileDialogHeight = 520;
const QString kOkWord = QStringLiteral("确定");
const QString kCancelWord = QStringLiteral("取消");

QString BoxButtonWord(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Yes: return QStringLiteral("是");
    case QMessageBox::No: return QStringLiteral("否");
    case QMessageBox::Cancel: return kCancelWord;
    default: return kOkWord;
  }
}

QTreeView* DetailList(QDialog* dialog) {
  return dialog != nullptr ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
}

// The list's sizes, type names and dates are written in the kit's Chinese. The size, type and date columns always
// take the width of their longest text, so that no figure, kind or date is cut; the name takes the rest. The dialog
// opens wide enough for a name of some length beside them. The views take the new model before their columns are
// set, since a new model resets them.
void FitFileListColumns(QFileDialog* dialog) {
  dialog->setProxyModel(new FileListModel(dialog));
  if (QTreeView* list = DetailList(dialog)) {
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = kSizeColumn; column <= kDateColumn; ++column) {
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
  }
  dialog->resize(dialog->size().expandedTo(QSize(kFileDialogWidth, kFileDialogHeight)));
}

// The kit's own file dialog; Qt wants the choice of the non-native dialog made before any other setting.
QFileDialog* NewPathDialog(HWINDOW owner, const QString& title, const QString& acceptWord) {
  auto* dialog = new QFileDialog(OwnerWidget(owner), title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setLabelText(QFileDialog::Accept, acceptWord);
  dialog->setLabelText(QFileDialog::Reject, kCancelWord);
  FitFileListColumns(dialog);
  return dialog;
}

// Opens a file dialog without waiting; its first chosen path, or "" on cancel, becomes the answer.
void OpenPathDialog(QFileDialog* dialog, const AnswerRef& answer, std::size_t index) {
  QStringList words;
  for (auto label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType, QFileDialog::Accept,
                     QFileDialog::Reject}) {
    words << dialog->labelText(label);
  }
  Dialogs().records[index].words = words.join(QLatin1Char('|'));
  Dialogs().records[index].shown = dialog;
  QObject::connect(dialog, &QFileDialog::finished, dialog, [answer, index, dialog](int code) {
    QString chosen = code == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    if (index < Dialogs().records.size()) Dialogs().records[index].answer = chosen;
    answer->Give(0, chosen);
  });
  AnswerIfDestroyedUnanswered(dialog, answer, 0);
  ShowToWholeProgram(dialog);
}

// Shows a message box whose buttons map to results; closing it gives the result of its escape button.
void ShowBox(const AnswerRef& answer, std::size_t index, QWidget* owner, QMessageBox::Icon icon,
             const QString& caption, const QString& text, const std::vector<std::pair<QMessageBox::StandardButton, int>>& buttons) {
  QMessageBox::StandardButtons set;
  for (auto& [button, result] : buttons) set |= button;
  auto* box = new QMessageBox(icon, caption, text, set, owner);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QStringList words;
  for (auto& [button, result] : buttons) {
    box->button(button)->setText(BoxButtonWord(button));
    words << box->button(button)->text();
  }
  Dialogs().records[index].words = words.join(QLatin1Char('|'));
  Dialogs().records[index].shown = box;
  QObject::connect(box, &QMessageBox::finished, box, [answer, index, buttons](int code) {
    int result = buttons.back().second;
    for (auto& [button, value] : buttons) {
      if (code == button) result = value;
    }
    if (index < Dialogs().records.size()) Dialogs().records[index].result = result;
    answer->Give(result, QString());
  });
  AnswerIfDestroyedUnanswered(box, answer, buttons.back().second);
  // A box without an owner stands for the whole program; one with an owner blocks that window.
  if (owner == nullptr) {
    ShowToWholeProgram(box);
  } else {
    box->open();
  }
}

}  // namespace

DialogBook& Dialogs() {
  static auto* book = new DialogBook();
  return *book;
}

QStringList NameFiltersFrom(const QString& filter) {
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  if (filters.isEmpty()) filters << QStringLiteral("* (*)");
  return filters;
}

bool DialogOpen(const DialogRecord& record) { return record.shown != nullptr && record.shown->isVisible(); }

int CloseOpenDialogs() {
  int closed = 0;
  for (const DialogRecord& record : Dialogs().records) {
    if (!DialogOpen(record)) continue;
    record.shown->reject();
    ++closed;
  }
  return closed;
}

QString FileListTexts(const DialogRecord& record) {
  QTreeView* list = DialogOpen(record) ? DetailList(record.shown) : nullptr;
  if (list == nullptr) return QString();
  QStringList rows;
  const QModelIndex folder = list->rootIndex();
  for (int row = 0; row < list->model()->rowCount(folder); ++row) {
    QStringList cells;
    for (int column = 0; column <= kDateColumn; ++column) {
      cells << list->model()->index(row, column, folder).data().toString();
    }
    rows << cells.join(QLatin1Char('|'));
  }
  return rows.join(QLatin1Char('\n'));
}

int CutFileListColumns(const DialogRecord& record) {
  QTreeView* list = DialogOpen(record) ? DetailList(record.shown) : nullptr;
  if (list == nullptr || !list->isVisible()) return -1;
  int cut = 0;
  for (int column = kSizeColumn; column <= kDateColumn; ++column) {
    // Through the view's public face: the tree view answers with the width its rows on screen need.
    const int rowsNeed = static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column);
    const int needed = std::max(rowsNeed, list->header()->sectionSizeHint(column));
    if (list->header()->sectionSize(column) < needed) ++cut;
  }
  return cut;
}

}  // namespace zuvola::kit

using namespace zuvola::kit;

XC_API int XC_MessageBox(HWINDOW hWindow, const char16_t* pText, const char16_t* pCaption, int nFlags) {
  QString text = FromWide(pText);
  QString caption = FromWide(pCaption);
  return OpenAndWait([&](const AnswerRef& answer) {
           std::size_t index = Record({XAUTO_MESSAGE_BOX, text, caption, {}, {}, nFlags, 0, false});
           if (AnswerBoxFromQueue(answer, index)) return;
           QMessageBox::Icon icon = (nFlags & XC_MB_ICON_ERROR)      ? QMessageBox::Critical
                                    : (nFlags & XC_MB_ICON_WARNING)  ? QMessageBox::Warning
                                    : (nFlags & XC_MB_ICON_QUESTION) ? QMessageBox::Question
                                    : (nFlags & XC_MB_ICON_INFO)     ? QMessageBox::Information
                                                                     : QMessageBox::NoIcon;
           std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
           if ((nFlags & XC_MB_OK) != 0 || (nFlags & XC_MB_CANCEL) == 0) buttons.push_back({QMessageBox::Ok, XC_MB_OK});
           if ((nFlags & XC_MB_CANCEL) != 0) buttons.push_back({QMessageBox::Cancel, XC_MB_CANCEL});
           ShowBox(answer, index, OwnerWidget(hWindow), icon, caption, text, buttons);
         })
      ->result;
}

// The owner-less box with the Windows flags and results. It starts the kit itself when needed, so it also works
// before XInitXCGUI.
XC_API int XC_SystemMessageBox(const char16_t* pText, const char16_t* pCaption, unsigned int uType) {
  QString text = FromWide(pText);
  QString caption = FromWide(pCaption);
  return OpenAndWait([&](const AnswerRef& answer) {
           std::size_t index = Record({XAUTO_SYSTEM_MESSAGE_BOX, text, caption, {}, {}, static_cast<int>(uType), 0, false});
           if (AnswerBoxFromQueue(answer, index)) return;
           unsigned int icons = uType & 0xF0;
           QMessageBox::Icon icon = icons == MB_ICONERROR      ? QMessageBox::Critical
                                    : icons == MB_ICONQUESTION ? QMessageBox::Question
                                    : icons == MB_ICONWARNING  ? QMessageBox::Warning
                                    : icons == MB_ICONINFORMATION ? QMessageBox::Information
                                                                  : QMessageBox::NoIcon;
           std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
           switch (uType & 0xF) {
             case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
             case MB_YESNOCANCEL:
               buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
               break;
             case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
             default: buttons = {{QMessageBox::Ok, IDOK}}; break;
           }
           ShowBox(answer, index, nullptr, icon, caption, text, buttons);
         })
      ->result;
}

XC_API const char16_t* XC_OpenFileDialog(HWINDOW hOwner, const char16_t* pFilter, const char16_t* pFileName) {
  QString filter = FromWide(pFilter);
  QString fileName = FromWide(pFileName);
  AnswerRef answer = OpenAndWait([&](const AnswerRef& answer) {
    std::size_t index = Record({XAUTO_FILE_DIALOG, fileName, {}, filter, {}, 0, 0, false});
    if (AnswerPathFromQueue(XAUTO_FILE_DIALOG, answer, index)) return;
    auto* dialog = NewPathDialog(hOwner, QString(), kOpenWord);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(NameFiltersFrom(filter));
    if (!fileName.isEmpty()) dialog->selectFile(fileName);
    OpenPathDialog(dialog, answer, index);
  });
  return KeepOnThisThread(TextSlot::Dialog, answer->path);
}

XC_API const char16_t* XC_BrowseForFolder(HWINDOW hOwner, const char16_t* pTitle, BOOL bShowFiles) {
  QString title = FromWide(pTitle);
  AnswerRef answer = OpenAndWait([&](const AnswerRef& answer) {
    std::size_t index = Record({XAUTO_FOLDER_BROWSER, {}, title, {}, {}, bShowFiles ? 1 : 0, 0, false});
    if (AnswerPathFromQueue(XAUTO_FOLDER_BROWSER, answer, index)) return;
    auto* dialog = NewPathDialog(hOwner, title, kOkWord);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, bShowFiles == FALSE);
    OpenPathDialog(dialog, answer, index);
  });
  return KeepOnThisThread(TextSlot::Dialog, answer->path);
}
