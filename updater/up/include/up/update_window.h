// The update window, the update check that compares the server's list with the program folder, and the small
// helpers that the downloads and the self-update share with them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/message_pump.h"
#include "up/updater_globals.h"
#include "updater/update_server_client.h"

namespace zuvola {

// Builds the window, prepares the download folder, hands the keys to the clients, takes the road that the
// self-update key and the mode choose, and runs the kit's loop until the window is closed.
void RunUpdateWindow();

// Asks the server for its list, compares it with the program folder, fills UpdateList and asks whether to update.
// Ends the program itself when everything is equal or the user says no.
void CheckForUpdates();

// Calls callback(name, full path) for every entry of folder that matches pattern and carries one of the attribute
// bits 1, 2, 4 or 32, then (with recurse) descends into the subfolders, running afterSubfolder after each (by
// default it dispatches the thread's kit messages, so the window stays alive during a long scan). Symbolic links to
// folders are not descended into, so a link cannot make the scan go round in circles.
void EnumerateFilesRecursive(const std::string& folder, const std::string& pattern, bool recurse,
                             const std::function<void(const std::string&, const std::string&)>& callback,
                             const std::function<void()>& afterSubfolder = ProcessPendingMessages);

// The scan's callback: every file but the updater's own goes into LocalFileList as its path relative to the program
// folder, beginning with "/".
void CollectLocalFile(const std::string& name, const std::string& fullPath);

// The relative paths of the files under programFolder, the files named ownFileName left out (the scan of the
// update check without its message dispatching).
std::vector<std::string> ListLocalFiles(const std::string& programFolder, const std::string& ownFileName);

// The result of comparing the server's list with the local files.
struct Comparison {
  std::vector<UpdateItem> updates;
  // The number of server entries whose local file has the server's digest.
  int same = 0;
};

// Compares entry by entry, in the server's order, each entry's path first brought to its plain form
// (PlainPathName), which the resulting items carry: an entry is to be updated when there are no local files, when
// its local file's digest differs (letter case ignored), or when no local path equals it and nothing exists at
// programFolder + its path; an entry whose path exists but is not among the local files (the updater's own file)
// is neither updated nor counted.
Comparison CompareWithLocalFiles(const std::vector<ServerFileEntry>& entries,
                                 const std::vector<std::string>& localFiles, const std::string& programFolder);

// fullPath with folder taken off its start (letter case ignored), so a path below the folder becomes one beginning
// with "/"; a path that does not lie below folder is returned as it is.
std::string PathBelowFolder(const std::string& fullPath, const std::string& folder);

// True when two digests are the same hexadecimal number, written in either letter case.
bool SameDigest(const std::string& a, const std::string& b);

// Shows a notice unless the updater runs silently (mode "1"); the prefix says whether it is about the main program
// ("主程序： ") or about the updater itself ("更新程序： ").
void NotifyUser(const std::string& text, bool aboutMainProgram);

// Shows one of the updater's message boxes (no owner, task-modal, caption "信息：" when none is given) from any
// thread and returns the answer.
int ShowUpdaterBox(const std::string& text, const std::string& caption, unsigned flags);

// Starts routine on a new thread of its own.
void StartThread(std::function<void()> routine);

// Creates the folder with every missing parent; true when it exists afterwards.
bool EnsureDirectory(const std::string& path);

// Applies the pairs in turn, each replacing every occurrence without regard to the letter case of A-Z; a pair
// with an empty search text does nothing.
std::string ReplaceTexts(std::string text, const std::vector<std::pair<std::string, std::string>>& pairs);

// The digest of a file's bytes as 32 lower-case hexadecimal digits; a file that cannot be read counts as empty.
std::string FileDigest(const std::string& path);

// The running executable's file name ("up").
std::string OwnFileName();

}  // namespace zuvola
