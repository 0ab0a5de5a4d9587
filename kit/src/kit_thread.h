// The hidden kit thread that runs Qt, and the bridge that carries calls from program threads to it.
#pragma once

#include <functional>
#include <type_traits>

namespace zuvola::kit {

bool IsKitThread();

// Starts the kit thread on first use and waits until Qt is up there. False once the kit has been stopped.
bool EnsureKitRunning();

// Ends the kit for the end of the process: Qt's loop quits and the kit thread parks without running more Qt code.
// Calls made afterwards do nothing and give their default result. Runs by itself when the process ends in order.
void StopKit();

// Runs task on the kit thread and waits for it. The kit thread never waits for a program thread, so the wait ends
// as soon as the kit has got to the call; a call that can no longer run (the kit stopped) returns at once.
void CallOnKit(const std::function<void()>& task);

// Queues task on the kit thread without waiting for it.
void PostToKit(std::function<void()> task);

// CallOnKit with a result: the default value of the result type when the call could not run.
template <typename F>
auto OnKit(F&& function) -> std::invoke_result_t<F&> {
  using Result = std::invoke_result_t<F&>;
  if (IsKitThread()) return function();
  if constexpr (std::is_void_v<Result>) {
    CallOnKit([&] { function(); });
  } else {
    Result result{};
    CallOnKit([&] { result = function(); });
    return result;
  }
}

// The program's function for the loss of the display (nullptr: none), called on the kit thread when Qt ends the
// process from there.
void SetDisplayLostHandler(void (*handler)());

// Registered by the kit's parts that keep objects: called on the kit thread when the kit is reset or stopped.
void AddResetHook(void (*hook)());
void RunResetHooks();

}  // namespace zuvola::kit
