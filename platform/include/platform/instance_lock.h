// A lock by name that one process holds for its whole life.
#pragma once

#include <string_view>

namespace platform {

// Takes the lock of that name for the rest of the process's life and returns true, or returns false when another
// process of the same user holds it. The lock is an advisory lock on a file named after it and the user in the
// temporary folder, so it is freed by the system when the holding process ends, however it ends. Children do not
// inherit it.
bool AcquireInstanceLock(std::string_view name);

}  // namespace platform
