// The updater's update of itself: asking the server whether the updater's own file is current, downloading a
// newer one and handing over to a shell script that puts it in place and starts it.
#pragma once

#include <cstdint>
#include <string>

#include "updater/update_server_client.h"

namespace zuvola {

// The self-update; a thread routine.
void RunSelfUpdate();

// 1: a newer updater exists (entry holds it); 0: the updater is current; 255: failure (message says why).
int CheckSelfVersion(ServerFileEntry& entry, std::string& message);

// The list sent with the self-version check: one object with the updater's path relative to the program folder
// (URL-encoded, "/" kept) and its digest.
std::string SelfVersionList(const std::string& relativePath, const std::string& digest);

// Writes "replace.sh" into the updater's own temporary folder, starts it and ends the program; when the source
// file is missing it shows a message and returns. When the script cannot be written or started, the source is
// removed (nothing else would) and the failure reported, and the program ends.
void ReplaceSelfViaBatch(const std::string& source, const std::string& startText = {},
                         const std::string& processName = {});

// The text of the replace script that waits about two seconds, ends the updater with processId (only while that
// process still runs the executable runningExecutable, and only when processName is given), copies source over
// target through a temporary name, removes source and starts what startText asks for. Every path is quoted for the
// shell.
std::string BuildReplaceScript(const std::string& source, const std::string& target, const std::string& startText,
                               const std::string& processName, int processId, const std::string& runningExecutable);

// The text in single quotes for the shell, whatever bytes it holds.
std::string ShellQuote(const std::string& text);

// True when this user may replace the updater's own file: its folder is writable.
bool CanReplaceOwnFile();

// Tells the user, with the notice for files that could not be updated, that the updater's own file was not
// replaced, and ends the program, so that the same offer does not come round again.
[[noreturn]] void ReportSelfReplacementFailed();

// A progress routine that does nothing.
void IgnoreProgress(int userValue, const std::int64_t* total, const std::int64_t* done, const std::int64_t* elapsed);

}  // namespace zuvola
