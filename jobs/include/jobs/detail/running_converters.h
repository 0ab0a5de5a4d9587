// The converters this program has started and not yet reaped, so that they can be ended when the program closes.
#pragma once

#include <string>
#include <string_view>

#include "platform/process.h"

namespace zuvola::detail {

// Starts a converter from its command line with its output on a pipe and no standard input, and records its id while
// it runs. The start and the record happen under one lock, so EndRunningConverters never misses a converter that has
// just started; once the program is closing nothing is started (processId 0). ffmpeg and ImageMagick end with this
// process however it ends, so they must be started on the thread that waits for them.
platform::StartedProcess StartConverterProcess(const std::string& executable, std::string_view commandLine,
                                               const std::string& workingFolder);

// Waits for the converter to end, then drops it from the record and reaps it. The id leaves the record after the
// end and before the reap: until it is reaped the id stays reserved for the ended process, so it is never given to
// another one while it is still recorded. Returns the exit code as platform::WaitForExit does.
int ReapConverterProcess(int processId);

}  // namespace zuvola::detail
