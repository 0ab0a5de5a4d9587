// Running a helper program on a document with bounds that the document cannot lift.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zuvola::pdftool {

struct BoundedRun {
  std::string executable;              // started as it is; PATH is not searched
  std::vector<std::string> arguments;  // the full argument vector, the program name first
  // The child's current folder and its temporary folder (TMPDIR), where it keeps its scratch files.
  std::string folder;
  int cpuSeconds = 0;  // the processor time the child may use; it is killed when it has used it up
  std::uint64_t addressSpace = 0;  // the most address space the child may take, in bytes; 0 sets no bound
  int inheritedFd = -1;            // a descriptor of this program that the child keeps, as /proc/self/fd/<number>
  // When set, it is given the child's output as it comes, and the result's output stays empty: a child that prints
  // without end then costs this program no memory.
  std::function<void(std::string_view)> onOutput;
};

struct BoundedResult {
  bool started = false;
  int error = 0;      // errno of a start that failed
  int exitCode = -1;  // its exit code, or 128 + the signal that ended it
  std::string output; // what it wrote to standard output and standard error, unless the run's onOutput took it
};

// Runs the program to its end with its output captured and no standard input. It cannot outlive this program: it is
// killed when this program ends, however that happens, and while it runs a termination signal to this program ends
// it first (signal_cleanup.h).
BoundedResult RunBounded(const BoundedRun& run);

// The most address space that a reader of a document, the PDF parser or Ghostscript, may take. Real documents stay
// far below it: the parser holds a document's objects, never its pictures, and Ghostscript draws a page at a time,
// in well under a hundred megabytes even for a page scanned at print resolution. A document built to unpack to far
// more (a megabyte of compressed blanks unpacks to a gigabyte) meets it, and its reader fails instead of taking the
// machine's memory from the user's other programs.
inline constexpr std::uint64_t kReaderAddressSpace = std::uint64_t{1} << 30;

// The exit code of a child of CallBounded that found no more memory within its bound.
inline constexpr int kOutOfMemoryExitCode = 125;

// Whether CallBounded can bound a child's address space. A sanitizer's runtime reserves terabytes of address space in
// every copy of a program built with it, so that no bound can be set there; a program started anew, as Ghostscript
// is, is bounded still.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kCallsAreBounded = false;
#else
inline constexpr bool kCallsAreBounded = true;
#endif

// Runs `work` in a child that is a copy of this program, with at most addressSpace bytes of address space, and gives
// back in `output` what it returned; the child's exit code is 0 then, and kOutOfMemoryExitCode when it needed more
// memory than its bound leaves. With cpuSeconds above 0 the child may use that much processor time, and is ended as
// the children of RunBounded are past it. Like them, it cannot outlive this program.
BoundedResult CallBounded(const std::function<std::string()>& work, std::uint64_t addressSpace, int cpuSeconds = 0);

// The processor time that Ghostscript may use on a document of the given number of pages: two minutes for every
// hundred pages begun, and never more than an hour. A real page takes well under a second, even a scan at print
// resolution, so only a document that never ends reaches the limit; the hour keeps a document that merely declares
// an enormous number of pages from running for days.
int GhostscriptCpuSecondsFor(int pages);

// The most processor time that Ghostscript may use on any document.
inline constexpr int kGhostscriptCpuSecondsCeiling = 60 * 60;

}  // namespace zuvola::pdftool
