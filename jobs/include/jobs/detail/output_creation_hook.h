// A hook into the making of a job's temporary output, for the tests that hold it up as a slow folder would.
#pragma once

#include <string>

namespace zuvola::detail {

// Has hook called with the output's path just before each temporary output is made, on the job's thread and outside
// every lock of the batch's records; nullptr removes it.
void SetTemporaryOutputCreationHook(void (*hook)(const std::string& outputPath));

}  // namespace zuvola::detail
