// The per-thread message queues: the kit posts each window's events to the queue of the thread that owns the
// window, and that thread runs them while it is in XRunXCGUI or pumps its messages.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zuvola::kit {

class ThreadQueue {
 public:
  // Queues a task for the owning thread and wakes it. Any thread may post.
  void Post(std::function<void()> task);
  // Wakes the owning thread so that it looks at its stop condition again.
  void Wake();

  // Runs the tasks waiting now and returns their number.
  int ProcessPending();
  // Runs tasks as they come until done() is true, sleeping in between. done is tested after every task and on
  // every wake; whoever makes it true calls Wake (or posts a task).
  void PumpUntil(const std::function<bool()>& done);
  // Runs tasks as they come until the deadline passes; the wait is on the deadline itself.
  void PumpUntilDeadline(std::chrono::steady_clock::time_point deadline);

  // Idle: nothing waits in the queue, and the thread runs no task or is blocked waiting for its messages inside one
  // (a modal box, a timed wait).
  bool IsIdle();

  // Windows loaded by the owning thread and not yet destroyed; XRunXCGUI returns when this reaches 0.
  std::atomic<int> windowCount{0};

 private:
  bool RunOne(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  int running_ = 0;
  int waiting_ = 0;
  std::uint64_t wakes_ = 0;  // every Wake so far, so that PumpUntil misses none
};

// The calling thread's queue, made at its first use and kept for as long as a window of the thread refers to it.
std::shared_ptr<ThreadQueue> CurrentThreadQueue();

// Every queue whose thread or windows still exist.
std::vector<std::shared_ptr<ThreadQueue>> AllThreadQueues();

}  // namespace zuvola::kit
