/*
 * Hands waiting and dispatch to the kit; the interval and unit become milliseconds first, so 2
 * minutes gives 120000.
 */
#include "common/message_pump.h"

#include <cstdint>

#include "xcgui.h"

namespace zuvola {

bool WaitPumpingMessages(int interval, int unit) {
  std::int64_t multiplier = unit == 1 ? 1000 : unit == 2 ? 60000 : unit == 3 ? 3600000 : 1;
  XC_WaitMessages(static_cast<std::int64_t>(interval) * multiplier);
  return true;
}

void ProcessPendingMessages() { XC_ProcessMessages(); }

}  // namespace zuvola
