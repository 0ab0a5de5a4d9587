// Writing files so that every failure is seen: a full disk must never pass for a written file.
#pragma once

#include <cstdint>
#include <string>

namespace zuvola::pdftool {

// Closes the descriptor; false with the reason when the system reports a failure of the writes that close finishes.
bool CloseChecked(int fd, std::string& reason);

// Writes the bytes of `from`, from the offset on, into `to`, which is created or emptied first; false with the
// reason when a read, a write or the close fails.
bool CopyFileFrom(const std::string& from, std::int64_t offset, const std::string& to, std::string& reason);

// Makes the system write the file's data to its disk now; false with the reason when that fails, as it does on a full
// disk for data that it had only promised to write.
bool FlushToDisk(const std::string& path, std::string& reason);

}  // namespace zuvola::pdftool
