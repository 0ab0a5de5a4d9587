/*
 * Keeps a table of each element event's argument shape and calls each handler by casting its
 * untyped pointer to the function type that the shape and the withObject flag select. EventTarget
 * stores handlers in registration order, and HandlersFor copies out those for one event.
 * InvokeHandlers runs that copy on the calling thread. PostEvent moves the copy into a task on the
 * owner's ThreadQueue, so a handler added after the event is raised does not run for it. keepAlive
 * travels inside the task, so whatever value points to lives until the handlers have run.
 */
#include "events.h"

#include <map>

#include "thread_queue.h"

namespace zuvola::kit {
namespace {

// The table is created once and never freed, so lookups made during static destruction still find
// it. Events missing from it count as FlagOnly.
std::map<int, EventShape>& Shapes() {
  static auto* shapes = new std::map<int, EventShape>{
      {XE_PAINT, EventShape::Pointer},
      {XE_BUTTON_CHECK, EventShape::Int},
      {XE_SLIDERBAR_CHANGE, EventShape::Int},
      {XE_COMBOBOX_SELECT, EventShape::Int},
      {XE_COMBOBOX_SELECT_END, EventShape::Int},
      {XE_TREE_TEMP_CREATE_END, EventShape::Pointer},
      {XE_TREE_SELECT, EventShape::Int},
  };
  return *shapes;
}

// The registered function must have exactly the signature chosen here. value is passed as a
// truncated int or as a pointer, whichever the shape names. With withObject the element's handle
// comes first.
int Invoke(const RegisteredHandler& handler, HXCGUI object, EventShape shape, std::intptr_t value, BOOL* handled) {
  void* f = handler.function;
  int number = static_cast<int>(value);
  void* pointer = reinterpret_cast<void*>(value);
  if (handler.withObject) {
    switch (shape) {
      case EventShape::FlagOnly: return reinterpret_cast<int (*)(HXCGUI, BOOL*)>(f)(object, handled);
      case EventShape::Int: return reinterpret_cast<int (*)(HXCGUI, int, BOOL*)>(f)(object, number, handled);
      case EventShape::Pointer: return reinterpret_cast<int (*)(HXCGUI, void*, BOOL*)>(f)(object, pointer, handled);
    }
  }
  switch (shape) {
    case EventShape::FlagOnly: return reinterpret_cast<int (*)(BOOL*)>(f)(handled);
    case EventShape::Int: return reinterpret_cast<int (*)(int, BOOL*)>(f)(number, handled);
    case EventShape::Pointer: return reinterpret_cast<int (*)(void*, BOOL*)>(f)(pointer, handled);
  }
  // Reached only for a shape outside the three enumerators.
  return 0;
}

}  // namespace

EventShape ElementEventShape(int event) {
  auto found = Shapes().find(event);
  return found == Shapes().end() ? EventShape::FlagOnly : found->second;
}

// A second call for the same event replaces the earlier shape.
void SetElementEventShape(int event, EventShape shape) { Shapes()[event] = shape; }

void EventTarget::AddHandler(int event, void* function, bool withObject) {
  handlers_.push_back({event, function, withObject});
}

bool EventTarget::HasHandler(int event) const {
  for (const auto& handler : handlers_) {
    if (handler.event == event) return true;
  }
  return false;
}

std::vector<RegisteredHandler> EventTarget::HandlersFor(int event) const {
  std::vector<RegisteredHandler> found;
  for (const auto& handler : handlers_) {
    if (handler.event == event) found.push_back(handler);
  }
  return found;
}

BOOL InvokeHandlers(HXCGUI object, EventShape shape, const std::vector<RegisteredHandler>& handlers,
                    std::intptr_t value) {
  BOOL handled = FALSE;
  for (const auto& handler : handlers) {
    Invoke(handler, object, shape, value, &handled);
    // Later handlers are skipped once one sets the flag. With three handlers where the second sets
    // it, the third never runs and TRUE is returned.
    if (handled) break;
  }
  return handled;
}

void PostEvent(const std::shared_ptr<ThreadQueue>& owner, HXCGUI object, int event, EventShape shape,
               std::vector<RegisteredHandler> handlers, std::intptr_t value, std::function<void(BOOL)> after,
               std::shared_ptr<void> keepAlive) {
  // Nothing is posted here, and so after is never called, when there is no owner or there is
  // neither a handler nor an after.
  if (owner == nullptr || (handlers.empty() && after == nullptr)) return;
  owner->Post([object, shape, handlers = std::move(handlers), value, after = std::move(after),
               keepAlive = std::move(keepAlive)] {
    BOOL handled = InvokeHandlers(object, shape, handlers, value);
    if (after) after(handled);
  });
}

}  // namespace zuvola::kit
