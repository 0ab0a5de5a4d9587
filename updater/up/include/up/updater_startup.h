// The updater's start: the single-instance guard, the argument line (from the command line or "data.txt"), its
// fields, and ending the main program before anything else happens.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zuvola {

// The program's entry; returns when the program ends in order.
int UpdaterEntry(int argc, char** argv);

// Everything between the entry's first steps and the update window; args are the command-line arguments without
// the program's own path.
void RunUpdaterStartup(const std::vector<std::string>& args);

// Ends the program silently when another process already holds the lock of that name; otherwise takes it for the
// rest of the process's life. The lock lives in the updater's folder in the home folder's ".cache" (made for this
// user alone, as GetTempDirectory makes its folder), whatever the XDG variables say, so that one updater runs per
// user however it was started. The updater's own folder (GetTempDirectory) and its download folder, which the
// download folder's handle UpdateDirectoryHandle opens here once, are locked too, each by its own handle: two
// updaters that would share either of them (with different homes) never run at once, and the second ends silently
// as well. A lock that cannot be taken for any other reason is reported on standard error and ends the program too;
// so does the lack of any of those folders (ReportNoOwnFolder). An empty name stands for a fixed name
// of the updater's own. With showMessage the second instance first shows the message (default "对不起,该进程已打开!")
// with the given flags.
void EnsureSingleInstance(const std::string& name = {}, bool showMessage = false, const std::string& message = {},
                          unsigned boxFlags = 0, bool activate = false);

// The updater's own folder "zuvola-up", with a trailing "/": under $XDG_RUNTIME_DIR when that is set to a folder of
// this user's that nobody else may write to, else under the user's cache folder ($XDG_CACHE_HOME, else ~/.cache,
// made when missing, and refused when another user owns it or may write to it). No other user can claim its name
// there first. It is created for this user alone (owner-only
// access); a place where its name is taken by a symbolic link, by something that is not a folder or by another
// user's folder is not used. "" when no place gives one.
std::string GetTempDirectory();

// The folder of the updater's downloads, without a trailing "/": "zuvola-up-downloads" in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache, made when missing), never under $XDG_RUNTIME_DIR, made and checked as
// GetTempDirectory's folder is, through the cache folder's handle. It holds downloads only. "" when no place gives
// one.
std::string GetDownloadDirectory();

// Opens the download folder (GetDownloadDirectory) once, into UpdateDirectoryHandle and UpdateDirectory, unless it
// is open already; without one the user is told and the program ends (ReportNoOwnFolder).
void OpenDownloadFolderOrEnd();

// Tells the user in a notice that the updater has no folder of its own to work in (before the argument line is read
// no mode keeps the notice back), and ends the program.
[[noreturn]] void ReportNoOwnFolder();

// Ends the process with that id, but only when it is a process of this user running the program "Zuvola" of this
// program folder; any other id is left alone. Without an id the updater ends itself. True when it was ended.
bool TerminateProcessById(std::optional<int> processId = std::nullopt);

// True when the process is this user's and runs the executable programFolder + "/Zuvola".
bool IsMainProgramProcess(int processId, const std::string& programFolder);

// The argument line the updater works with: the only argument when there is exactly one; otherwise the text of
// "data.txt" at dataFilePath, which is then deleted (an empty file is left in place). Nothing when there is
// neither one argument nor a "data.txt".
std::optional<std::string> TakeArgumentLine(const std::vector<std::string>& args, const std::string& dataFilePath);

// The fields of an argument line split at every "|": two in a row give an empty field, one at the very end adds
// no field, and an empty line gives none.
std::vector<std::string> SplitArgumentFields(const std::string& line);

// Spreads 1 to 5 fields over AppKey, SelfUpdateKey, UpdaterMode, MainProcessId and MainExePath (the last only with
// exactly five). False, with nothing set, for any other count.
bool ApplyArgumentFields(const std::vector<std::string>& fields);

// The leading decimal digits of a text as a number; 0 when it starts with none.
int LeadingNumber(const std::string& text);

}  // namespace zuvola
