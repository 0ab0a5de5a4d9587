// Registered handlers and their dispatch to the thread that owns the window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "xcgui.h"

namespace zuvola::kit {

class ThreadQueue;

// What an event hands its handlers before the handled flag: nothing, an int, or a pointer.
enum class EventShape { FlagOnly, Int, Pointer };

// The shape of an element event. Kinds that raise new events register their shape once.
EventShape ElementEventShape(int event);
void SetElementEventShape(int event, EventShape shape);

struct RegisteredHandler {
  int event;
  void* function;
  bool withObject;  // registered with XEle_RegEventC1: the element comes first
};

// The handlers of one object (an element or a window), in registration order.
class EventTarget {
 public:
  void AddHandler(int event, void* function, bool withObject);
  bool HasHandler(int event) const;
  std::vector<RegisteredHandler> HandlersFor(int event) const;

 private:
  std::vector<RegisteredHandler> handlers_;
};

// Runs the handlers in order on the calling thread until one sets the handled flag, and gives the final flag.
BOOL InvokeHandlers(HXCGUI object, EventShape shape, const std::vector<RegisteredHandler>& handlers,
                    std::intptr_t value);

// Posts the event to the owner thread, where its handlers run in order until one sets the handled flag; after,
// when given, then runs there with the final flag. keepAlive holds what value points to until the handlers ran.
void PostEvent(const std::shared_ptr<ThreadQueue>& owner, HXCGUI object, int event, EventShape shape,
               std::vector<RegisteredHandler> handlers, std::intptr_t value,
               std::function<void(BOOL handled)> after = nullptr, std::shared_ptr<void> keepAlive = nullptr);

}  // namespace zuvola::kit
