/*
 * Wraps the platform's process calls, adding the zero-id check and the reset of an ended or absent
 * id to -1.
 */
#include "common/process_helpers.h"

#include "platform/process.h"

namespace zuvola {

int GetOwnProcessId() { return platform::OwnProcessId(); }

bool ProcessIdExists(int processId) { return processId != 0 && platform::ProcessIsRunning(processId); }

bool KillProcessById(int& processId) {
  if (!ProcessIdExists(processId)) {
    processId = -1;
    return false;
  }
  // Returning here skips the reset, so a failed end leaves the id as it was.
  if (!platform::EndProcess(processId)) return false;
  processId = -1;
  return true;
}

int FindProcessIdByName(std::string_view name, bool exact) {
  return platform::FindProcessIdByExecutableName(name, exact);
}

}  // namespace zuvola
