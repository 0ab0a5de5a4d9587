#include "up/update_window.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "common/message_pump.h"
#include "common/text_helpers.h"
#include "common/wide_text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "up/downloads.h"
#include "up/self_update.h"
#include "up/updater_startup.h"
#include "updater/md5.h"
#include "updater/web_text.h"

namespace zuvola {

namespace {

// Threads started by StartThread that have not finished yet; the orderly end waits for none of them and releases
// nothing under them.
std::atomic<int> activeThreads{0};

constexpr std::uint32_t kListedAttributes = platform::kAttributeReadOnly | platform::kAttributeHidden |
                                            platform::kAttributeSystem | platform::kAttributeArchive;

// The close button's three looks, cut side by side from one picture, for the states normal, mouse over, pressed.
void DressCloseButton(HWINDOW window) {
  HELE close = static_cast<HELE>(XC_GetObjectByID(window, 1));
  XEle_EnableBkTransparent(close, TRUE);
  HBKM background = XEle_GetBkManager(close);
  XBkM_Clear(background);
  std::u16string picture = AnsiToWide(platform::ProgramFile("/资源文件/systembutton/imagelist.systembutton.close.png"));
  const int states[] = {16, 32, 64};
  for (int look = 0; look < 3; ++look) {
    XBkM_AddImage(background, states[look], XImage_LoadFileRect(picture.c_str(), look * 34, 0, 31, 26));
  }
}

// True when programFolder + path exists (a dangling link does not). A path below the folder is looked up from the
// folder's handle, so the folder's own path is not walked again for each of a long list's entries.
bool ExistsBelow(int folder, const std::string& programFolder, const std::string& path) {
  struct stat info{};
  if (folder >= 0 && path.size() > 1 && path.front() == '/') return fstatat(folder, path.c_str() + 1, &info, 0) == 0;
  return platform::PathExists(programFolder + path);
}

}  // namespace

void RunUpdateWindow() {
  XInitXCGUI(AnsiToWide("f").c_str());
  XC_LoadResource(AnsiToWide(platform::ProgramFile("/资源文件/res_up.res")).c_str());
  HWINDOW window = XC_LoadLayout(AnsiToWide(platform::ProgramFile("/布局文件/updata.xml")).c_str(), nullptr);
  UpdateWindow = window;
  DressCloseButton(window);
  IdleElement = static_cast<HELE>(XC_GetObjectByID(window, 4));
  FileProgressBar = static_cast<HELE>(XC_GetObjectByID(window, 2));
  TotalProgressBar = static_cast<HELE>(XC_GetObjectByID(window, 3));
  XProgBar_SetSpaceTwo(FileProgressBar, 0, 0);
  XProgBar_SetSpaceTwo(TotalProgressBar, 0, 0);

  // The downloads have a folder of their own on disk, apart from the updater's small files (its lock, "data.txt"
  // and "replace.sh"), so that a served file can never take the place of one of them.
  // The start has opened the folder already, once; it is used through that handle from then on.
  OpenDownloadFolderOrEnd();
  RunDirectoryWithSlash = platform::ProgramFolder() + "/";
  UpdateServerClientSetKey(*MainServerClient, AppKey);

  if (!SelfUpdateKey.empty()) {
    UpdateServerClientSetKey(*SelfServerClient, SelfUpdateKey);
    StartThread(RunSelfUpdate);
  } else if (UpdaterMode == "1") {
    CheckForUpdates();
    StartRunUpdateThread();
  } else {
    CheckForUpdates();
  }

  XWnd_AdjustLayout(window);
  XWnd_ShowWindow(window, UpdaterMode == "0" ? SW_SHOW : SW_HIDE);
  XRunXCGUI();
  XExitXCGUI();
  // The window is closed: a run still going is stopped where it is, as the whole program ends with it.
  if (activeThreads.load() > 0) EndUpdaterProgram();
}

void CheckForUpdates() {
  std::vector<ServerFileEntry> entries;
  std::string param, message;
  int flush = 0, tip = 0;
  int result = UpdateServerClientCheck(*MainServerClient, std::nullopt, entries, param, flush, tip, message);
  if (result != 1) {
    NotifyUser("异常！   " + message, true);
    return;
  }
  LocalFileList.clear();
  EnumerateFilesRecursive(platform::ProgramFolder(), "*.*", true, CollectLocalFile);
  Comparison comparison = CompareWithLocalFiles(entries, LocalFileList, platform::ProgramFolder());
  // Entries that the comparison passes over (the updater's own file, a path that names nothing to install) leave
  // nothing to update either: without a file to fetch there is no new version to ask about.
  const bool nothingToUpdate = comparison.updates.empty();
  if (UpdateList.empty()) {
    UpdateList = std::move(comparison.updates);
  } else {
    UpdateList.insert(UpdateList.end(), std::make_move_iterator(comparison.updates.begin()),
                      std::make_move_iterator(comparison.updates.end()));
  }
  // The list is no longer needed: what is left of it is in UpdateList.
  std::vector<ServerFileEntry>().swap(entries);
  if (nothingToUpdate) {
    NotifyUser("文件一致，无需更新", true);
    EndUpdaterProgram();
  }
  if (ShowUpdaterBox("发现新版本，是否更新？", "温馨提示", MB_YESNO) == IDYES) {
    StartRunUpdateThread();
    XWnd_ShowWindow(UpdateWindow, SW_SHOW);
  } else {
    EndUpdaterProgram();
  }
}

void EnumerateFilesRecursive(const std::string& folder, const std::string& pattern, bool recurse,
                             const std::function<void(const std::string&, const std::string&)>& callback,
                             const std::function<void()>& afterSubfolder) {
  std::string namePattern = pattern.empty() ? "*" : pattern;
  if (namePattern.find("*.") == std::string::npos) namePattern = "*." + namePattern;
  std::string base = folder;
  if (base.empty() || base.back() != '/') base += '/';
  for (const platform::FileEntry& entry : platform::ListFolder(base, namePattern)) {
    if ((entry.attributes & kListedAttributes) != 0) callback(entry.name, base + entry.name);
  }
  if (!recurse) return;
  for (const platform::FileEntry& entry : platform::ListFolder(base, "*.*")) {
    if (!entry.IsDirectory() || std::filesystem::is_symlink(base + entry.name)) continue;
    EnumerateFilesRecursive(base + entry.name, pattern, recurse, callback, afterSubfolder);
    if (afterSubfolder) afterSubfolder();
  }
}

void CollectLocalFile(const std::string& name, const std::string& fullPath) {
  // The program's own name and folder do not change while it runs: they are read once, not for every file.
  static const std::string ownFileName = OwnFileName();
  static const std::string programFolder = platform::ProgramFolder();
  if (name == ownFileName) return;
  LocalFileList.push_back(PathBelowFolder(fullPath, programFolder));
}

std::vector<std::string> ListLocalFiles(const std::string& programFolder, const std::string& ownFileName) {
  std::vector<std::string> files;
  EnumerateFilesRecursive(
      programFolder, "*.*", true,
      [&](const std::string& name, const std::string& fullPath) {
        if (name != ownFileName) files.push_back(PathBelowFolder(fullPath, programFolder));
      },
      nullptr);
  return files;
}

std::string PathBelowFolder(const std::string& fullPath, const std::string& folder) {
  // Only the folder at the path's start is taken off: the same letters further on are part of a name below it
  // ("/app" in "/app/资源文件/apple.png").
  std::string_view path = fullPath;
  bool below = path.size() > folder.size() && path[folder.size()] == '/' &&
               EqualsIgnoringCase(path.substr(0, folder.size()), folder);
  return below ? fullPath.substr(folder.size()) : fullPath;
}

bool SameDigest(const std::string& a, const std::string& b) { return EqualsIgnoringCase(a, b); }

Comparison CompareWithLocalFiles(const std::vector<ServerFileEntry>& entries,
                                 const std::vector<std::string>& localFiles, const std::string& programFolder) {
  Comparison comparison;
  // Each entry's local file is found by its path in one look-up, not by a search of the whole list: a long list
  // from the server against many local files then takes time in proportion to the two. The first of equal paths
  // counts, as a search from the start would find it.
  std::unordered_map<std::string_view, std::size_t> localIndex;
  localIndex.reserve(localFiles.size());
  for (std::size_t i = 0; i < localFiles.size(); ++i) localIndex.emplace(localFiles[i], i);
  comparison.updates.reserve(entries.size());
  int folder = open(programFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const ServerFileEntry& entry : entries) {
    // Every rule below sees the path in the plain form that installing writes to: "/sub/../up" is "/up".
    UpdateItem item{PlainPathName(entry.pathName), entry.md5, "", entry.url};
    if (localFiles.empty()) {
      comparison.updates.push_back(std::move(item));
      continue;
    }
    auto local = localIndex.find(item.pathName);
    if (local != localIndex.end()) {
      item.localMd5 = FileDigest(programFolder + localFiles[local->second]);
      // A server that writes its digests in capitals names the same bytes.
      if (SameDigest(item.localMd5, entry.md5)) {
        ++comparison.same;
      } else {
        comparison.updates.push_back(std::move(item));
      }
    } else if (!ExistsBelow(folder, programFolder, item.pathName)) {
      comparison.updates.push_back(std::move(item));
    }
  }
  if (folder >= 0) close(folder);
  return comparison;
}

int ShowUpdaterBox(const std::string& text, const std::string& caption, unsigned flags) {
  return XC_SystemMessageBox(AnsiToWide(text).c_str(), AnsiToWide(caption.empty() ? "信息：" : caption).c_str(),
                             flags | MB_TASKMODAL);
}

void NotifyUser(const std::string& text, bool aboutMainProgram) {
  if (UpdaterMode == "1") return;
  ShowUpdaterBox((aboutMainProgram ? "主程序： " : "更新程序： ") + text, "温馨提示", MB_OK);
}

void StartThread(std::function<void()> routine) {
  ++activeThreads;
  std::thread([routine = std::move(routine)] {
    routine();
    --activeThreads;
  }).detach();
}

bool EnsureDirectory(const std::string& path) { return platform::CreateFolders(path); }

std::string ReplaceTexts(std::string text, const std::vector<std::pair<std::string, std::string>>& pairs) {
  for (const auto& [search, replacement] : pairs) {
    if (search.empty()) continue;
    std::string result;
    std::size_t from = 0;
    for (std::size_t at; (at = FindText(text, search, from, true)) != std::string::npos; from = at + search.size()) {
      result.append(text, from, at - from);
      result += replacement;
    }
    result.append(text, from);
    text = std::move(result);
  }
  return text;
}

std::string FileDigest(const std::string& path) {
  // The file passes through the digest a block at a time: a download of any size is checked in little memory.
  std::string digest;
  return Md5HexOfFile(path, digest) ? digest : Md5HexOfBytes("");
}

std::string OwnFileName() { return FileNameFromPath(platform::ProgramFilePath(), true); }

}  // namespace zuvola
