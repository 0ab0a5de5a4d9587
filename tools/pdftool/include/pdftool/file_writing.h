// Writing files so that every failure is seen (a full disk must never pass for a written file), and copying them
// without growing them.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace zuvola::pdftool {

// Closes the descriptor; false with the reason when the system reports a failure of the writes that close finishes.
bool CloseChecked(int fd, std::string& reason);

enum class CopyOutcome { kCopied, kNoRoom, kFailed };

// Writes the bytes of `from`, from the offset on, into `to`, which is created or emptied first. Only the source's
// data is written: its holes stay holes in the copy, so the copy never takes more room than the source itself takes,
// whatever size the source claims. kNoRoom, with the reason, when that data does not fit in the room left where `to`
// is or a write finds no more room; kFailed with the reason when finding the data (`seek`, lseek unless a test puts
// failures in its way), a read, another write or the close fails. A copy that fails leaves nothing written in `to`.
using SeekFunction = off_t (*)(int fd, off_t offset, int whence);
CopyOutcome CopyFileFrom(const std::string& from, std::int64_t offset, const std::string& to, std::string& reason,
                         SeekFunction seek = lseek);

// True when the file has holes, stretches that it claims but that hold no data on the disk (a sparse file).
bool HasHoles(const std::string& path);

// Makes the system write the file's data to its disk now; false with the reason when that fails, as it does on a full
// disk for data that it had only promised to write.
bool FlushToDisk(const std::string& path, std::string& reason);

}  // namespace zuvola::pdftool
