// Small text, path, size and id helpers shared by Zuvola and up. They keep no state and run on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zuvola {

// The last component of a path, with or without its extension; "" for a path that ends in "/".
std::string FileNameFromPath(std::string_view path, bool keepExtension = false);

// The folder part of a path, up to and including its last "/"; "" for a path without one.
std::string FolderOfPath(std::string_view path);

// The text with every occurrence of from replaced by to, found from left to right without overlaps; the replacement
// is not searched again.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// The position of the first what in text at or after from, compared without regard to the case of A-Z when
// ignoreCase is set; npos when there is none.
std::size_t FindText(std::string_view text, std::string_view what, std::size_t from, bool ignoreCase);

// The extension of the path's last component from its last dot, the dot included and its letter case kept; "".
std::string FileExtensionOf(std::string_view path);

// A byte count as "<number> <unit>" with 1024-based units B, KB, MB, GB and at most two decimals.
std::string FormatSizeText(double bytes);

// A new 36-character item id: a random GUID in registry form without braces, its third group in lower case.
std::string NewItemId();

// The file's size in KiB rounded up, or -1 when nothing of that name exists.
std::int64_t FileSizeInKiB(const std::string& path);

// The part of text between the first left (searched from the 1-based position start; 0 means 1) and the next right
// after it; "" when either is missing. "#引号" in a delimiter stands for a double quote.
std::string TextBetween(std::string_view text, std::string_view left, std::string_view right, int start = 0,
                        bool ignoreCase = false);

}  // namespace zuvola
