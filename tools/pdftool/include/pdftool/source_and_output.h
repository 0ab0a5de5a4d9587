// Opening the source and putting the result in its place, so that neither can be turned against the user: a source
// that is no regular file, a file that another program made at the output's name while PdfTool ran.
#pragma once

#include <string>

namespace zuvola::pdftool {

// Opens /dev/null on standard input, output and error where they are closed, so that no file this program opens
// later takes their numbers: a child started with them as its standard descriptors would read its document as its
// input or write its messages into it.
void FillStandardDescriptors();

// Opens the source for reading, never as a standard descriptor; -1 with the reason when it cannot be opened or the
// file opened is not a regular file. The open never waits: a FIFO or a device put at the path is refused, not read.
int OpenSourceFile(const std::string& path, std::string& reason);

// True when nothing is at the path, not even a link.
bool NothingAt(const std::string& path);

enum class Placing { kPlaced, kTaken, kFailed };

// Renames the finished file onto the output. When the output held nothing at the start (mayReplace false), it is put
// there only if the path still holds nothing: kTaken when something has appeared there meanwhile, which stays as it
// is; the finished file then stays where it was. kFailed with the reason when the system refuses otherwise.
Placing PlaceOutput(const std::string& finishedPath, const std::string& outputPath, bool mayReplace,
                    std::string& reason);

}  // namespace zuvola::pdftool
