// The update run: each file of UpdateList downloaded into the update folder, its digest checked, installed into the
// program folder and removed from the update folder, the two bars kept moving, and the end (the failure notice, the restart question or the notice
// that the update is complete).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "up/updater_globals.h"

namespace zuvola {

// The run; a thread routine.
void RunUpdate();

// Shows or hides the idle note and lays out and redraws the window at once.
void ShowIdleElement(bool show);

// Starts RunUpdate on a thread of its own unless a run is already going (mode "1" can ask for two), and then does
// nothing: two runs side by side would download and install the same files at once.
void StartRunUpdateThread();

// Normalises the task (address, folder, header lines), makes its file in the download folder (CreateDownloadFile)
// unless it has one, appends a copy to DownloadTasks, starts its worker and, with wait, waits for it while the
// thread's kit messages go on. The caller owns task.file afterwards and lets it go with RemoveDownloadFile. Returns
// the task's 1-based position.
int StartDownload(DownloadTask& task, bool wait);

// Appends the lines "Accept", "Content-Type" and "User-Agent" that the text lacks (names searched byte for byte).
std::string AddDefaultRequestHeaders(std::string headerText);

// The download of the task at that position; a thread routine.
void DownloadWorker(int position);

// Splits text at every separator ("," when empty); with a maximum count m of 1 or more the parts from m on are
// joined again into part m and missing parts are added as "" until there are m.
void SplitTextLimited(const std::string& text, std::string separator, std::vector<std::string>& parts,
                      int maximumCount);

// Makes the download's file name in the download folder (UpdateDirectoryHandle) as a new regular file of this
// user's alone, open for reading and writing: an older download of that name is removed first, and whatever
// stands at the name by the time the file is made (a link, a pipe, anything) makes it fail, never is followed or
// opened. -1 when the name names no file or the file cannot be made.
int CreateDownloadFile(const std::string& fileName);

// Removes the download's file name from the download folder when it is still the file open as file, and closes
// file. Nothing when file is -1.
void RemoveDownloadFile(const std::string& fileName, int file);

// True when the download open as file, the item at that 1-based position's, has the server's digest (letter case
// ignored).
bool VerifyDownloadedFile(int position, int file);

// Installs the download open as file, the item at that 1-based position's, into the program folder: the very
// bytes whose digest was checked.
bool InstallDownloadedFile(int position, int file);

// The progress routine of the run's downloads.
void OnDownloadProgress(int userValue, const std::int64_t* total, const std::int64_t* received,
                        const std::int64_t* elapsed);

// part / total x 100, truncated toward zero; 0 when total is 0.
int PercentOf(std::int64_t total, std::int64_t part);

// True for an address whose scheme is http or https, in any letter case.
bool IsWebAddress(const std::string& url);

// The path of pathName relative to the program folder with its "." parts dropped and each ".." taking away the
// part before it; nothing for a path that does not begin with "/", that climbs above the program folder or that
// names no file.
std::optional<std::string> ResolveInstallPath(const std::string& pathName);

// The plain form of a server entry's path (ResolveInstallPath), or the path as it is when it has none; a path that
// has none is refused by installing.
std::string PlainPathName(const std::string& pathName);

// Copies source to programFolder + pathName: refused (false, nothing written) when the path does not resolve
// inside the program folder, or when a folder on the way is not a folder of its own (a link, a file). The folders
// are walked from a handle of the program folder, missing ones created, and the file is written under a temporary
// name beside the target and renamed over it through the last folder's handle, so no half written file is ever in
// place and no name is looked up twice. The bytes pass through a block of fixed size, so a file of any size takes
// little memory. A regular file that is replaced keeps its permission bits; a new file, or one that replaces a link,
// is executable when it is a program (an ELF header or a first line "#!"), else 0644, less the umask. No installed
// file is set-user-id, set-group-id or sticky. The temporary file is locked while it is written, and the first
// install into a folder removes the regular files of this user's that an interrupted install left there under the
// installer's own temporary names (".up-install-" and more): only those whose lock it can take, so never one that a
// running install is writing.
bool InstallFileInto(const std::string& source, const std::string& programFolder, const std::string& pathName);

// The same from the file open as source, read from its current position to its end: installing the very bytes
// that were read through that descriptor before, never a file looked up again by its name.
bool InstallOpenFileInto(int source, const std::string& programFolder, const std::string& pathName);

// InstallOpenFileInto from the first byte of the regular file open as source.
bool InstallDescriptorInto(int source, const std::string& programFolder, const std::string& pathName);

}  // namespace zuvola
