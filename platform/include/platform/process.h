// Child processes: starting, watching and ending them, and finding a process by its executable's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProcessStart {
  // The executable to run. It is started as it is; PATH is not searched.
  std::string executable;
  // The full argument vector, its first element in the program-name slot (it may be empty).
  std::vector<std::string> arguments;
  // The child's current folder; empty keeps the parent's.
  std::string workingFolder;
  // When set, the child's standard output and standard error share one pipe whose read end is returned.
  bool captureOutput = false;
  // When set, the child's standard input is /dev/null, so it has nothing to read and never touches the parent's
  // terminal (a program that reads a terminal from the background is stopped by the system). Else it is inherited.
  bool noInput = false;
  // When set, the child is ended (SIGKILL) as soon as this process ends, however it ends (a crash or a SIGKILL
  // included), and a child whose parent has already ended by the time it would run never runs at all. The system
  // ties the child to the thread that starts it: it is ended when that thread ends as well, so only a thread that
  // outlives the child (one that waits for it) may start it this way.
  bool endsWithParent = false;
};

struct StartedProcess {
  int processId = 0;   // 0 when the start failed
  int outputFd = -1;   // the read end of the output pipe, or -1; the caller closes it
  int error = 0;       // errno of a failed start
};

// Starts a process without a shell. When the executable cannot be run (missing, not executable, a bad folder) the
// start fails: processId is 0 and nothing is left running.
StartedProcess StartProcess(const ProcessStart& start);

// StartProcess with the argument vector split from a Windows-style command line (see command_line.h).
StartedProcess StartCommandLine(const std::string& executable, std::string_view commandLine,
                                const std::string& workingFolder = {}, bool captureOutput = false);

// Waits for a child of this process to end and reaps it. Returns its exit code, 128 + the signal number when a
// signal ended it, or -1 when it is no child of ours.
int WaitForExit(int processId);

// Reaps a child that has ended without waiting. True when it had ended; exitCode then holds its code as above.
bool TryReap(int processId, int& exitCode);

// Starts a process and forgets it: a background thread reaps it when it ends, so it never lingers as a zombie.
bool StartDetached(const ProcessStart& start);

// The id of the calling process.
int OwnProcessId();

// True when a process with that id is running. Id 0, negative ids and processes that have ended but are not yet
// reaped (zombies) count as not running.
bool ProcessIsRunning(int processId);

// Ends a process at once (SIGKILL). True when the signal was delivered.
bool EndProcess(int processId);

// The file name of a process's executable ("ffmpeg"), or "" when it cannot be read.
std::string ProcessExecutableName(int processId);

// The id of the first running process, in ascending id order, whose executable file name equals name: byte for
// byte when exact, else after lower-casing the letters A-Z of both. 0 when there is none.
int FindProcessIdByExecutableName(std::string_view name, bool exact);

// Ends this process by signal as that signal's default action does (its handler reset, the signal unblocked for the
// calling thread, then raised), so that whoever started it sees the signal as the cause of its end. Safe to call in
// a signal handler. Returns only for a signal whose default action is not to end the process.
void EndBySignal(int signal);

}  // namespace platform
