// Waiting and message processing on the calling thread's kit queue.
#pragma once

namespace zuvola {

// Waits interval x unit (0 milliseconds, 1 seconds, 2 minutes, 3 hours) and returns true. The wait is on the
// deadline, not a polling loop; the calling thread's kit messages are dispatched while it lasts, so its windows
// keep reacting.
bool WaitPumpingMessages(int interval, int unit = 0);

// Dispatches every kit message waiting for the calling thread, then returns.
void ProcessPendingMessages();

}  // namespace zuvola
