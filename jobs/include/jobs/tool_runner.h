// Running one converter for one task item and following its console output.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zuvola {

// Called for every piece of the tool's output, on the runner's thread, between two reads: the item index as the
// runner's caller gave it, the status text, the current time text and the total duration text. The texts belong to
// the runner and live only for the call; a callback that keeps them copies them.
using ToolProgressCallback = std::function<void(int itemIndex, const std::string& status, const std::string& time,
                                                const std::string& duration)>;

// Runs the converter at exePath with argumentLine as its whole command line and returns when it has ended.
//
// The line is split by the Windows command-line rules; its first token takes the program-name slot, so a line that
// starts with a blank gives the tool an empty program name. The tool runs without a shell, in its own folder, with
// standard output and standard error on one pipe. Every piece read from the pipe (at most 1023 bytes) is searched
// for ffmpeg's duration, time and status cues and reported to callback; the run's log collects the pieces.
//
// A missing exePath is reported as one callback with three empty texts and the log "<exePath> 不存在"; a tool that
// cannot be started is not reported at all. processIdOut receives the started tool's id (0 when nothing started).
// Returns the tool's exit code, 128 + the signal's number when a signal ended it, or -1 when nothing was started.
int RunToolWithPipe(const std::string& exePath, int itemIndex, const std::string& argumentLine,
                     const ToolProgressCallback& callback = nullptr, int* processIdOut = nullptr,
                     std::string* logOut = nullptr);

// The ids of the converters that RunToolWithPipe has started and not yet reaped, on any thread.
std::vector<int> RunningConverterIds();

// Ends every ffmpeg and ImageMagick that RunToolWithPipe has started and that is still running, waits until they
// have ended and removes the temporary files that their jobs were writing; the runs that wait for them then return.
// A running PdfTool is left to finish the file it writes. Ends no other process. Used when the program closes, with
// forGood set: then no converter is started and no temporary file made after it, so that a worker going on to its
// next job in the moment before the process ends leaves nothing behind either.
void EndRunningConverters(bool forGood = false);

}  // namespace zuvola
