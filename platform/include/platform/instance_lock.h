// A lock by name that one process holds for its whole life.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class InstanceLockResult {
  // This process holds the lock from now on.
  kTaken,
  // Another process holds it.
  kHeldElsewhere,
  // The lock's file could not be opened or locked for another reason; error says why.
  kFailed,
};

// Takes the lock of that name for the rest of the process's life. The lock is an advisory lock on a file named after
// it in folder, so it is freed by the system when the holding process ends, however it ends; children do not
// inherit it. The folder must be one that only this user can write to: whoever can put a file or a link at the
// lock's name there could otherwise keep the lock from being taken. A file that cannot be opened, a link at its
// name included, gives kFailed, never kHeldElsewhere, and error then holds the system's reason.
InstanceLockResult AcquireInstanceLock(const std::string& folder, std::string_view name, std::string& error);

}  // namespace platform
