#include "up/downloads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "common/message_pump.h"
#include "common/text_helpers.h"
#include "platform/ascii.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "up/update_window.h"
#include "updater/http_client.h"
#include "updater/md5.h"
#include "updater/web_request.h"
#include "updater/web_text.h"

namespace zuvola {

namespace {

std::atomic<bool> updateRunning{false};

void SetBar(const std::atomic<HELE>& bar, int position) {
  XProgBar_SetPos(bar, position);
  XEle_RedrawEle(bar, TRUE);
}

bool TaskDone(int position) {
  std::lock_guard<std::mutex> lock(DownloadTasksMutex);
  return DownloadTasks[static_cast<std::size_t>(position - 1)].done == 1;
}

const UpdateItem& ItemAt(int position) { return UpdateList[static_cast<std::size_t>(position - 1)]; }

// A name the server's path gave the download: it must name a file in the download folder, never the folder itself
// or its parent.
bool IsPlainFileName(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

}  // namespace

void ShowIdleElement(bool show) {
  XEle_ShowEle(IdleElement, show ? TRUE : FALSE);
  XWnd_AdjustLayout(UpdateWindow);
  XWnd_RedrawWnd(UpdateWindow, TRUE);
}

void StartRunUpdateThread() {
  if (updateRunning.exchange(true)) return;
  StartThread(RunUpdate);
}

void RunUpdate() {
  ShowIdleElement(false);
  WaitPumpingMessages(100);
  const int n = static_cast<int>(UpdateList.size());
  if (n > 0) {
    std::lock_guard<std::mutex> lock(ProgressMutex);
    FileShare = 100.0 / n;
  }
  std::vector<std::string> failed;
  for (int i = 1; i <= n; ++i) {
    SetBar(FileProgressBar, 0);
    DownloadTask task;
    task.directory = UpdateDirectory + "/";
    task.fileName = FileNameFromPath(ItemAt(i).pathName, true);
    task.url = ItemAt(i).url;
    task.progressCallback = OnDownloadProgress;
    task.headerText = "Referer=/";
    task.userValue = i;
    StartDownload(task, true);
    // The file that was written is the one checked and the one installed: it is never looked up again by name.
    bool verified = VerifyDownloadedFile(i, task.file);
    bool installed = verified && InstallDownloadedFile(i, task.file);
    // Once installed, or found wrong, a download is of no use to anyone: a later run fetches its file again. It
    // does not stay to fill the folder.
    RemoveDownloadFile(task.fileName, task.file);
    if (!verified) {
      NotifyUser("下载的文件有误，可能未下载完整，可尝试重新更新！", true);
      ShowIdleElement(true);
    }
    if (!installed) failed.push_back(ItemAt(i).pathName);
    double share = 0;
    {
      std::lock_guard<std::mutex> lock(ProgressMutex);
      LastFilePercent = 0;
      share = FileShare;
    }
    SetBar(TotalProgressBar, i == n ? 100 : static_cast<int>(share * i));
  }

  if (!failed.empty()) {
    std::string text = "以下文件被占用或其他原因导致更新失败，请结束主程序进程再检查更新\r\n";
    for (const std::string& path : failed) text += path + "\r\n";
    NotifyUser(text, true);
    EndUpdaterProgram();
  }
  if (!MainExePath.empty()) {
    if (ShowUpdaterBox("更新完成，是否启动主程序？", "温馨提示", MB_YESNO) == IDYES) {
      // The path from the argument line is started as one program path: no shell, nothing split off it.
      platform::ProcessStart start;
      start.executable = MainExePath;
      start.arguments = {MainExePath};
      platform::StartDetached(start);
      EndUpdaterProgram();
    }
    updateRunning = false;
    return;
  }
  NotifyUser("更新完成!", true);
  EndUpdaterProgram();
}

int StartDownload(DownloadTask& task, bool wait) {
  // The scheme's letters may come in any case ("HTTP://..." is an address as good as "http://...").
  if (platform::AsciiLower(task.url.substr(0, 4)) != "http") task.url = "http://" + task.url;
  if (task.directory.empty() || task.directory.back() != '/') task.directory += '/';
  if (task.file < 0) task.file = CreateDownloadFile(task.fileName);
  task.headerText = AddDefaultRequestHeaders(task.headerText);
  int position = 0;
  {
    std::lock_guard<std::mutex> lock(DownloadTasksMutex);
    DownloadTasks.push_back(task);
    position = static_cast<int>(DownloadTasks.size());
  }
  StartThread([position] { DownloadWorker(position); });
  if (wait) {
    do {
      WaitPumpingMessages(300);
    } while (!TaskDone(position));
    WaitPumpingMessages(500);
  }
  return position;
}

std::string AddDefaultRequestHeaders(std::string headerText) {
  if (!headerText.empty() && !headerText.ends_with("\r\n")) headerText += "\r\n";
  const std::pair<const char*, const char*> defaults[] = {
      {"Accept", "Accept:*/*\r\n"},
      {"Content-Type", "Content-Type:application/x-www-form-urlencoded\r\n"},
      {"User-Agent", "User-Agent:Mozilla/5.0 (Windows NT 6.1; WOW64; rv:23.0) Gecko/20100101 Firefox/23.0\r\n"},
  };
  for (const auto& [name, line] : defaults) {
    if (headerText.find(name) == std::string::npos) headerText += line;
  }
  return headerText;
}

void DownloadWorker(int position) {
  DownloadTask task;
  {
    std::lock_guard<std::mutex> lock(DownloadTasksMutex);
    task = DownloadTasks[static_cast<std::size_t>(position - 1)];
  }
  // Only web addresses are fetched, and only into a file made in the download folder; anything else is left undone,
  // so its check fails like a failed download.
  if (IsWebAddress(task.url) && task.file >= 0) {
    HttpClient client;
    HttpClientOpen(client, "GET", task.url);
    // A "name=value" line (the Referer and token lines) is sent as that header, not dropped as a name without a
    // value; an empty line gives an empty name, which is not added.
    for (const std::string& line : SplitText(task.headerText, "\r\n")) {
      auto [name, value] = HeaderLineParts(line);
      HttpClientAddHeader(client, name, value);
    }
    HttpClientSend(client, "");
    HttpClientSaveBodyToDescriptor(client, task.file, task.progressCallback, task.userValue);
    HttpClientDestroy(client);
  }
  std::lock_guard<std::mutex> lock(DownloadTasksMutex);
  DownloadTasks[static_cast<std::size_t>(position - 1)].done = 1;
}

void SplitTextLimited(const std::string& text, std::string separator, std::vector<std::string>& parts,
                      int maximumCount) {
  if (separator.empty()) separator = ",";
  std::vector<std::string> split = SplitText(text, separator);
  parts.clear();
  if (maximumCount < 1) {
    parts = std::move(split);
    return;
  }
  const auto m = static_cast<std::size_t>(maximumCount);
  for (std::size_t i = 0; i < split.size(); ++i) {
    if (i < m) {
      parts.push_back(split[i]);
    } else {
      parts.back() += separator + split[i];
    }
  }
  while (parts.size() < m) parts.emplace_back();
}

int CreateDownloadFile(const std::string& fileName) {
  if (UpdateDirectoryHandle < 0 || !IsPlainFileName(fileName) || fileName.find('/') != std::string::npos) return -1;
  // Removing a name never follows it. The new file is made exclusively and without following a link, so it is
  // this download's own file or nothing.
  unlinkat(UpdateDirectoryHandle, fileName.c_str(), 0);
  return openat(UpdateDirectoryHandle, fileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void RemoveDownloadFile(const std::string& fileName, int file) {
  if (file < 0) return;
  struct stat opened{}, named{};
  if (fstat(file, &opened) == 0 &&
      fstatat(UpdateDirectoryHandle, fileName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
    unlinkat(UpdateDirectoryHandle, fileName.c_str(), 0);
  }
  close(file);
}

bool VerifyDownloadedFile(int position, int file) {
  std::string digest;
  if (file < 0 || !Md5HexOfDescriptor(file, digest)) digest = Md5HexOfBytes("");
  // A server that writes its digests in capitals names the same bytes; only the number counts.
  return SameDigest(digest, ItemAt(position).md5);
}

bool InstallDownloadedFile(int position, int file) {
  const UpdateItem& item = ItemAt(position);
  std::string programFolder = RunDirectoryWithSlash.substr(0, RunDirectoryWithSlash.size() - 1);
  return file >= 0 && InstallDescriptorInto(file, programFolder, item.pathName);
}

void OnDownloadProgress(int, const std::int64_t* total, const std::int64_t* received, const std::int64_t*) {
  int percent = PercentOf(*total, *received);
  SetBar(FileProgressBar, percent);
  int totalPosition = 0;
  {
    std::lock_guard<std::mutex> lock(ProgressMutex);
    int delta = static_cast<int>(percent - LastFilePercent);
    if (percent != 0) LastFilePercent = percent;
    TotalPercent += FileShare * delta / 100;
    totalPosition = static_cast<int>(TotalPercent);
  }
  SetBar(TotalProgressBar, totalPosition);
}

int PercentOf(std::int64_t total, std::int64_t part) {
  if (total == 0) return 0;
  return static_cast<int>(static_cast<double>(part) / static_cast<double>(total) * 100.0);
}

bool IsWebAddress(const std::string& url) {
  std::string lowered = platform::AsciiLower(url.substr(0, 8));
  return lowered.starts_with("http://") || lowered.starts_with("https://");
}

}  // namespace zuvola
