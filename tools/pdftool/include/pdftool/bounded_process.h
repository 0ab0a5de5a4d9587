// Running a helper program on a document with bounds that the document cannot lift.
#pragma once

#include <string>
#include <vector>

namespace zuvola::pdftool {

struct BoundedRun {
  std::string executable;              // started as it is; PATH is not searched
  std::vector<std::string> arguments;  // the full argument vector, the program name first
  // The child's current folder and its temporary folder (TMPDIR), where it keeps its scratch files.
  std::string folder;
  int cpuSeconds = 0;  // the processor time the child may use; it is killed when it has used it up
};

struct BoundedResult {
  bool started = false;
  int error = 0;      // errno of a start that failed
  int exitCode = -1;  // its exit code, or 128 + the signal that ended it
  std::string output; // what it wrote to standard output and standard error
};

// Runs the program to its end with its output captured and no standard input. It cannot outlive this program: it is
// killed when this program ends, however that happens, and while it runs a termination signal to this program ends
// it first (signal_cleanup.h).
BoundedResult RunBounded(const BoundedRun& run);

// The processor time that Ghostscript may use on a document of the given number of pages: two minutes for every
// hundred pages begun, and never more than an hour. A real page takes well under a second, even a scan at print
// resolution, so only a document that never ends reaches the limit; the hour keeps a document that merely declares
// an enormous number of pages from running for days.
int GhostscriptCpuSecondsFor(int pages);

// The most processor time that Ghostscript may use on any document.
inline constexpr int kGhostscriptCpuSecondsCeiling = 60 * 60;

}  // namespace zuvola::pdftool
