// Process helpers shared by Zuvola and up.
#pragma once

#include <string_view>

namespace zuvola {

// The id of the running process.
int GetOwnProcessId();

// True when a running process has that id; 0 gives false.
bool ProcessIdExists(int processId);

// Ends the process with that id. True when it was ended. On success, and when no such process runs, processId is
// set to -1; when ending fails it keeps its value.
bool KillProcessById(int& processId);

// The id of the first running process whose executable file name matches name (byte for byte when exact, else
// without regard to the case of A-Z), 0 when there is none.
int FindProcessIdByName(std::string_view name, bool exact = false);

}  // namespace zuvola
