// Command lines in the Windows form: one text that is split into an argument vector.
//
// The converters and the updater are started from a single command line, as the builders write it. That line is
// split here by the rules the Microsoft C runtime uses, and the resulting vector is run without a shell, so no
// character of a file name can reach a shell or start an option of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a command line into its arguments.
//
// The first token takes the program-name slot and follows the program-name rules: it ends at the first blank or
// tab outside double quotes, quotes only switch quoting on and off, and backslashes are plain characters. A line
// that starts with a blank therefore has an empty program name, which is kept as the first element.
//
// Every later argument follows the argument rules: blanks and tabs outside quotes separate arguments; 2n
// backslashes before a quote give n backslashes and the quote switches quoting; 2n+1 backslashes before a quote give
// n backslashes and a literal quote; inside quotes a doubled quote ("") gives one literal quote; other backslashes
// are plain characters. Bytes above 0x7F (UTF-8) are plain characters.
std::vector<std::string> SplitCommandLine(std::string_view line);

// Quotes one argument so that SplitCommandLine gives it back exactly, whatever bytes it holds: the argument is
// put in double quotes, a quote inside becomes \", and backslashes before a quote or before the closing quote are
// doubled. Use it for every path a builder puts into a command line.
std::string QuoteArgument(std::string_view argument);

// QuoteArgument for a path that a converter reads as a file operand. A relative path that starts with "-" would be
// read as an option by the converter, so it is written as "./-..." first.
std::string QuotePathArgument(std::string_view path);

}  // namespace platform
