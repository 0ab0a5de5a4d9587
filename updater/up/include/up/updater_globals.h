// The updater's process-wide data: the argument line's fields, the window's handles, the two server clients, the
// file lists and the progress numbers.
//
// The texts are written on the main thread before any other thread of the updater starts and only read after
// that. The window handles are written by the main thread while other threads may already read them, so they are
// atomic. The download list and the progress numbers are shared by a run's thread, its download workers and their
// progress threads, so each sits behind a lock of its own.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "updater/http_client.h"
#include "updater/update_server_client.h"
#include "xcgui.h"

namespace zuvola {

// One file to update, as the update check found it.
struct UpdateItem {
  // The path relative to the program folder, beginning with "/".
  std::string pathName;
  // The server's digest.
  std::string md5;
  // The local digest seen by the comparison.
  std::string localMd5;
  std::string url;
};

// One download.
struct DownloadTask {
  // Target folder; ends with "/" once the download is started.
  std::string directory;
  std::string fileName;
  // Begins with "http" once the download is started.
  std::string url;
  TransferProgressRoutine progressCallback = nullptr;
  // Request header lines, each ended by CR LF.
  std::string headerText;
  int userValue = 0;
  // The download's file, open for reading and writing, made by StartDownload in the download folder; -1 when none
  // could be made (nothing is then fetched). The body is written to it and the same open file is checked and
  // installed.
  int file = -1;
  // 0 while the transfer runs, 1 once the worker has finished with it, successful or not.
  int done = 0;
};

extern std::string DataFilePath;
extern std::string ArgumentLine;
// True when ArgumentLine came from "data.txt": this updater was started again by the replace script of a
// self-update.
extern bool ArgumentLineFromDataFile;
extern std::string AppKey;
extern std::string SelfUpdateKey;
extern std::string UpdaterMode;
extern std::string MainProcessId;
extern std::string MainExePath;

extern std::atomic<HWINDOW> UpdateWindow;
extern std::atomic<HELE> IdleElement;
extern std::atomic<HELE> FileProgressBar;
extern std::atomic<HELE> TotalProgressBar;

extern std::string UpdateDirectory;
// The download folder UpdateDirectory, opened once, without following a link, when the updater starts; -1 until
// then. Every download is made, read and removed through it, so a folder or link put at its path later is never
// reached.
extern int UpdateDirectoryHandle;
extern std::string RunDirectoryWithSlash;

extern std::unique_ptr<UpdateServerClient> MainServerClient;
extern std::unique_ptr<UpdateServerClient> SelfServerClient;

extern std::vector<std::string> LocalFileList;
extern std::vector<UpdateItem> UpdateList;

// Every download started since the program began, in start order; a task is known by its 1-based position. A deque,
// so that a worker's task stays where it is while later ones are appended.
extern std::deque<DownloadTask> DownloadTasks;
extern std::mutex DownloadTasksMutex;

// FileShare = 100 / the number of files of a run; LastFilePercent = the last non-zero percentage of the current
// file; TotalPercent = the whole run's percentage accumulated from the reports.
extern double FileShare;
extern double LastFilePercent;
extern double TotalPercent;
extern std::mutex ProgressMutex;

// Creates the two server clients and the empty lists.
void AllocateUpdaterGlobals();
// Releases everything the globals hold; runs at the orderly end of the process.
void FreeUpdaterGlobals();
// Ends the program with exit code 0, from any thread.
[[noreturn]] void EndUpdaterProgram();
// A routine that EndUpdaterProgram runs first, on the ending thread (a driver that watches the program reports its
// last findings there); none by default.
void SetEndObserver(void (*observer)());

}  // namespace zuvola
