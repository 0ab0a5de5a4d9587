#include "up/updater_globals.h"

#include <cstdio>
#include <unistd.h>

namespace zuvola {

std::string DataFilePath;
std::string ArgumentLine;
bool ArgumentLineFromDataFile = false;
std::string AppKey;
std::string SelfUpdateKey;
std::string UpdaterMode;
std::string MainProcessId;
std::string MainExePath;

std::atomic<HWINDOW> UpdateWindow{nullptr};
std::atomic<HELE> IdleElement{nullptr};
std::atomic<HELE> FileProgressBar{nullptr};
std::atomic<HELE> TotalProgressBar{nullptr};

std::string UpdateDirectory;
int UpdateDirectoryHandle = -1;
std::string RunDirectoryWithSlash;

std::unique_ptr<UpdateServerClient> MainServerClient;
std::unique_ptr<UpdateServerClient> SelfServerClient;

std::vector<std::string> LocalFileList;
std::vector<UpdateItem> UpdateList;

std::deque<DownloadTask> DownloadTasks;
std::mutex DownloadTasksMutex;

double FileShare = 0;
double LastFilePercent = 0;
double TotalPercent = 0;
std::mutex ProgressMutex;

void AllocateUpdaterGlobals() {
  MainServerClient = std::make_unique<UpdateServerClient>(UpdateServerClientConstruct());
  SelfServerClient = std::make_unique<UpdateServerClient>(UpdateServerClientConstruct());
  LocalFileList.clear();
  UpdateList.clear();
  std::lock_guard<std::mutex> lock(DownloadTasksMutex);
  DownloadTasks.clear();
}

void FreeUpdaterGlobals() {
  for (std::string* text : {&DataFilePath, &ArgumentLine, &AppKey, &SelfUpdateKey, &UpdaterMode, &MainProcessId,
                            &MainExePath, &UpdateDirectory, &RunDirectoryWithSlash}) {
    text->clear();
    text->shrink_to_fit();
  }
  if (MainServerClient) UpdateServerClientDestroy(*MainServerClient);
  if (SelfServerClient) UpdateServerClientDestroy(*SelfServerClient);
  MainServerClient.reset();
  SelfServerClient.reset();
  LocalFileList = {};
  UpdateList = {};
  std::lock_guard<std::mutex> lock(DownloadTasksMutex);
  DownloadTasks = {};
}

namespace {
std::atomic<void (*)()> endObserver{nullptr};
}  // namespace

void SetEndObserver(void (*observer)()) { endObserver = observer; }

void EndUpdaterProgram() {
  if (auto observer = endObserver.load()) observer();
  // The program may end from a run's thread while the window's loop, a download worker or its progress thread
  // still use the globals: releasing them here would pull the data from under those threads. The system takes
  // back everything with the process; the orderly release runs only when the main thread's loop ends the program.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

}  // namespace zuvola
