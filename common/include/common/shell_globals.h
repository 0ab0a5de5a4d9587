// The window handles and the hidden host form of Zuvola, shared by the shell and by the task and job handlers.
//
// The handles are written once by the thread that builds their window and read afterwards by the other window
// threads (the welcome window's add-file button changes the main window, the splash waiter shows the welcome
// window), so each one is atomic: a reader sees either nothing or the whole handle.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "xcgui.h"

namespace zuvola {

inline std::atomic<HWINDOW> MainWindow{nullptr};
// True once the start-up thread has built the main window whole: every handler registered and its first hide done.
// The welcome window runs on a thread of its own and may be used before then.
inline std::atomic<bool> MainWindowBuilt{false};
inline std::atomic<HELE> NavigationTree{nullptr};
inline std::atomic<HXCGUI> VideoListAdapter{nullptr};
inline std::atomic<HXCGUI> ImageListAdapter{nullptr};
inline std::atomic<HXCGUI> PdfListAdapter{nullptr};
inline std::atomic<HWINDOW> SplashWindow{nullptr};
inline std::atomic<HWINDOW> WelcomeWindow{nullptr};
inline std::atomic<HBKM> WelcomePictureBackground{nullptr};

// The element of the main window with this id, as its layout numbers it.
inline HELE MainWindowElement(int id) { return XC_GetObjectByID(MainWindow, id); }

// The common file-open dialog that the host form carries. Its filter and file name are properties that the caller
// sets before Open; after a confirmed choice the file name holds the chosen full path, after a cancel it is left
// as it was. The main and the welcome window's threads both use it, so the properties sit behind a lock; Open
// itself is modal for the calling thread only.
class FileOpenDialogControl {
 public:
  void SetFilter(std::string filter);
  std::string Filter() const;
  void SetFileName(std::string fileName);
  std::string FileName() const;
  // Shows the dialog with the system's default title and folder; true when the user chose a file.
  bool Open();

 private:
  mutable std::mutex mutex_;
  std::string filter_;
  std::string fileName_;
};

// A form of the program's own that is loaded once and never shown: it carries the file dialog and starts the one
// background request of the statistics page.
struct HostFormRecord {
  FileOpenDialogControl FileOpenDialog;
  // True from the form's load until the program lets it go; the program's entry keeps dispatching messages while
  // it exists.
  std::atomic<bool> loaded{false};
};

inline HostFormRecord HostForm;

}  // namespace zuvola
