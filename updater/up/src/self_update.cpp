#include "up/self_update.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "up/downloads.h"
#include "up/update_window.h"
#include "up/updater_globals.h"
#include "up/updater_startup.h"
#include "updater/charset.h"
#include "updater/md5.h"
#include "updater/network_settings.h"

namespace zuvola {

namespace {

constexpr const char* kSelfVersionTemplate = "{\"pathName\": \"文件\",\"md5\": \"数据\"}";

std::string RunningExecutable() {
  std::error_code error;
  auto target = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? platform::ProgramFilePath() : target.string();
}

}  // namespace

void IgnoreProgress(int, const std::int64_t*, const std::int64_t*, const std::int64_t*) {}

bool CanReplaceOwnFile() { return access(platform::ProgramFolder().c_str(), W_OK | X_OK) == 0; }

void ReportSelfReplacementFailed() {
  std::string ownPath = platform::ProgramFolder() + "/" + OwnFileName();
  NotifyUser("以下文件被占用或其他原因导致更新失败，请结束主程序进程再检查更新\r\n" +
                 PathBelowFolder(ownPath, platform::ProgramFolder()) + "\r\n",
             false);
  EndUpdaterProgram();
}

std::string SelfVersionList(const std::string& relativePath, const std::string& digest) {
  std::string encoded = ReplaceTexts(UrlEncode(relativePath, true, true), {{"%2F", "/"}});
  return "[" + ReplaceTexts(ReplaceTexts(kSelfVersionTemplate, {{"文件", encoded}}), {{"数据", digest}}) + "]";
}

int CheckSelfVersion(ServerFileEntry& entry, std::string& message) {
  std::string ownPath = platform::ProgramFolder() + "/" + OwnFileName();
  std::string relativePath = PathBelowFolder(ownPath, platform::ProgramFolder());
  std::string list = SelfVersionList(relativePath, FileDigest(ownPath));
  std::vector<ServerFileEntry> entries;
  std::string param;
  int flush = 0, tip = 0;
  int result = UpdateServerClientCheck(*SelfServerClient, list, entries, param, flush, tip, message);
  if (result == 1 && entries.size() == 1) {
    entry = entries.front();
    return 1;
  }
  if (result == 0) {
    message = "文件一致,无须更新";
    return 0;
  }
  return 255;
}

void RunSelfUpdate() {
  ServerFileEntry entry;
  std::string message;
  int result = CheckSelfVersion(entry, message);
  // An updater that the replace script started again is still offered a newer one: its file was not replaced, and
  // the same offer would only go round again.
  if (result == 1 && ArgumentLineFromDataFile) ReportSelfReplacementFailed();
  if (result == 1) {
    if (ShowUpdaterBox("更新程序自身有新版本，是否更新？\r\n点[否]则直接更新主程序", "", MB_YESNO) == IDYES) {
      ShowIdleElement(false);
      // Nothing is downloaded that cannot be put in place: the replace script writes beside the updater's file and
      // renames over it, so its folder must be writable by this user.
      if (!CanReplaceOwnFile()) ReportSelfReplacementFailed();
      DownloadTask task;
      task.directory = UpdateDirectory;
      task.fileName = "UP.exe";
      task.url = entry.url;
      task.progressCallback = IgnoreProgress;
      task.headerText = "token=" + CurrentNetworkSettings().downloadToken;
      task.userValue = 999;
      StartDownload(task, true);
      std::string digest;
      if (task.file < 0 || !Md5HexOfDescriptor(task.file, digest)) digest = Md5HexOfBytes("");
      if (!SameDigest(digest, entry.md5)) {
        RemoveDownloadFile(task.fileName, task.file);
        ShowUpdaterBox("文件下载有误，更新自身被取消！", "", MB_ICONINFORMATION);
        return;
      }
      // The script copies the new updater by its name in the download folder, a folder of this user's alone that
      // no one else can change; the file itself is let go here.
      close(task.file);
      ShowUpdaterBox("更新完毕，点击确定后替换更新程序文件并重启！", "", MB_ICONINFORMATION);
      // "data.txt" has a folder of its own, apart from the downloads.
      platform::CreateFolders(DataFilePath.substr(0, DataFilePath.rfind('/')), 0700);
      platform::WriteWholeFile(DataFilePath, ArgumentLine);
      ReplaceSelfViaBatch(task.directory + "UP.exe", "#", "UP.exe");
      // The replacement did not start: the new file is of no use, and does not stay in the download folder.
      unlinkat(UpdateDirectoryHandle, "UP.exe", 0);
      EndUpdaterProgram();
    }
    result = 0;
  }
  if (result == 0) {
    CheckForUpdates();
    if (UpdaterMode == "1") StartRunUpdateThread();
    return;
  }
  NotifyUser(message, false);
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string BuildReplaceScript(const std::string& source, const std::string& target, const std::string& startText,
                               const std::string& processName, int processId, const std::string& runningExecutable) {
  // The paths are put in one by one, quoted, so that no character of a path can change what the script does.
  const std::string from = ShellQuote(source);
  const std::string to = ShellQuote(target);
  const std::string pid = std::to_string(processId);
  std::string script = "#!/bin/sh\nsleep 2\n";
  if (!processName.empty()) {
    // Only the updater that wrote the script is ended, by its id, and only while that id still runs the updater:
    // an id that the system has given to another process in the meantime is left alone.
    script += "if [ \"$(readlink /proc/" + pid + "/exe)\" = " + ShellQuote(runningExecutable) + " ]; then kill -9 " +
              pid + " 2>/dev/null; fi\n";
  }
  // The new file is copied beside the old one under a temporary name, given the old one's permission bits and
  // renamed over it, so the updater's file is never half written; a copy that fails leaves no temporary file. The
  // bits are read from a regular file only, never through a link (a link, or no file, gives a program's 0755), and
  // no set-id or sticky bit is carried over.
  const std::string fresh = to + ".new$$";
  script += "if cp -f -- " + from + " " + fresh + " && { if [ -f " + to + " ] && [ ! -L " + to +
            " ]; then chmod --reference=" + to + " -- " + fresh + " && chmod a-st -- " + fresh + "; else chmod 0755 -- " +
            fresh + "; fi; } && mv -f -- " + fresh + " " + to + "; then :; else rm -f -- " + fresh + "; fi\n";
  // The new file has served its purpose once the copy has been tried: it does not stay in the download folder.
  script += "rm -f -- " + from + "\n";
  if (!startText.empty() && platform::IsRegularFile(startText)) {
    script += "exec " + ShellQuote(startText) + "\n";
  } else if (!startText.empty() && startText.front() == '#') {
    std::string args = startText.substr(startText.rfind('#') + 1);
    script += "exec " + to + (args.empty() ? "" : " " + args) + "\n";
  }
  return script;
}

void ReplaceSelfViaBatch(const std::string& source, const std::string& startText, const std::string& processName) {
  if (!platform::PathExists(source)) {
    ShowUpdaterBox("替换自身失败，原因：用于替换的文件不存在！", "", MB_ICONERROR);
    return;
  }
  std::string target = platform::ProgramFolder() + "/" + OwnFileName();
  std::string script =
      BuildReplaceScript(source, target, startText, processName, platform::OwnProcessId(), RunningExecutable());
  std::string ownFolder = GetTempDirectory();
  std::string scriptPath = ownFolder + "replace.sh";
  // Once the script cannot run, nothing will copy or remove the source: it goes before the updater ends, as the
  // script would have removed it.
  if (ownFolder.empty() || !platform::WriteWholeFile(scriptPath, script)) {
    std::remove(source.c_str());
    ReportSelfReplacementFailed();
  }
  platform::ProcessStart start;
  start.executable = "/bin/sh";
  start.arguments = {"/bin/sh", scriptPath};
  if (platform::StartProcess(start).processId == 0) {
    std::remove(source.c_str());
    ReportSelfReplacementFailed();
  }
  EndUpdaterProgram();
}

}  // namespace zuvola
