// Where the programs and their files live.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The folder of the running executable, without a trailing "/". Every program finds its layouts, pictures,
// converters and settings here, never in the current folder.
std::string ProgramFolder();

// The full path of the running executable.
std::string ProgramFilePath();

// ProgramFolder() followed by relative, which starts with "/" (for example "/布局文件/main.xml").
std::string ProgramFile(std::string_view relative);

// The user's temporary folder: $TMPDIR when set and not empty, else "/tmp"; always with a trailing "/".
std::string TempFolder();

// True when a file or folder of that path exists (a dangling link does not).
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);

// The size of a file in bytes, or -1 when it cannot be read.
std::int64_t FileSize(const std::string& path);

// Reads a whole file into out; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

// Writes bytes to path, creating or truncating the file; false on any failure.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

// Writes all size bytes to the open descriptor fd, going on after short writes and interrupted calls; false on a
// failure, whose reason goes to reason when one is given.
bool WriteAll(int fd, const char* data, std::size_t size, std::string* reason = nullptr);

}  // namespace platform
