// What PdfTool leaves behind when a signal ends it: nothing. The files and folders it is writing and the Ghostscript
// it runs are recorded here, and a termination signal ends that Ghostscript and removes them before PdfTool ends.
#pragma once

#include <signal.h>

#include <string>

namespace zuvola::pdftool {

// Catches SIGTERM, SIGINT, SIGHUP and SIGQUIT: the handler ends and reaps the recorded child, removes the recorded
// files and folders, and then ends the program by the same signal, as it would have ended without the handler.
void InstallSignalCleanup();

// In a child that is a copy of this program, not a program started anew: the handled signals end it as they end a
// program without the handler, so that it never removes the files of the program that it was copied from.
void DropSignalCleanup();

// Records a file to remove, or a folder to empty and remove (only the files directly in it), should a signal end
// the program. A few paths at a time fit; false when there is no room left or the path is too long.
bool RemoveOnSignal(const std::string& path, bool folder = false);

// Drops a path recorded by RemoveOnSignal: it has been removed or has become the output.
void KeepOnSignal(const std::string& path);

// Holds back the handled signals while it lives, for steps that must not be cut in two: the records' changes, and a
// child's start with its recording.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Records the child process to end (SIGKILL) should a signal end the program; 0 records none.
void EndOnSignal(int processId);

}  // namespace zuvola::pdftool
