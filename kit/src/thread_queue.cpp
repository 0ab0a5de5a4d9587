#include "thread_queue.h"

#include <algorithm>

namespace zuvola::kit {
namespace {

std::mutex registryMutex;

std::vector<std::weak_ptr<ThreadQueue>>& Registry() {
  static auto* registry = new std::vector<std::weak_ptr<ThreadQueue>>();
  return *registry;
}

}  // namespace

void ThreadQueue::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
}

void ThreadQueue::Wake() {
  // The wake is counted, not only signalled: a waiter that was testing its condition when it came sees the count
  // move and looks again instead of sleeping through it.
  {
    std::lock_guard lock(mutex_);
    ++wakes_;
  }
  wake_.notify_all();
}

bool ThreadQueue::RunOne(std::unique_lock<std::mutex>& lock) {
  if (tasks_.empty()) return false;
  auto task = std::move(tasks_.front());
  tasks_.pop_front();
  ++running_;
  lock.unlock();
  task();
  lock.lock();
  --running_;
  return true;
}

int ThreadQueue::ProcessPending() {
  std::unique_lock lock(mutex_);
  // Only the tasks present at the start run, so a handler that posts again cannot keep this call going forever.
  std::size_t count = tasks_.size();
  int ran = 0;
  while (count-- > 0 && RunOne(lock)) ++ran;
  return ran;
}

void ThreadQueue::PumpUntil(const std::function<bool()>& done) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // done() runs without the lock, since it may take other locks or call into the kit. A wake that lands while it
    // runs moves the count taken here, and the thread then tests again instead of waiting for a wake already gone.
    std::uint64_t wakesSeen = wakes_;
    lock.unlock();
    bool finished = done();
    lock.lock();
    if (finished) return;
    if (RunOne(lock)) continue;
    ++waiting_;
    wake_.wait(lock, [&] { return wakes_ != wakesSeen || !tasks_.empty(); });
    --waiting_;
  }
}

void ThreadQueue::PumpUntilDeadline(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (std::chrono::steady_clock::now() >= deadline) return;
    if (RunOne(lock)) continue;
    ++waiting_;
    wake_.wait_until(lock, deadline);
    --waiting_;
  }
}

bool ThreadQueue::IsIdle() {
  std::lock_guard lock(mutex_);
  return tasks_.empty() && (running_ == 0 || waiting_ > 0);
}

std::shared_ptr<ThreadQueue> CurrentThreadQueue() {
  thread_local std::shared_ptr<ThreadQueue> own;
  if (own == nullptr) {
    own = std::make_shared<ThreadQueue>();
    std::lock_guard lock(registryMutex);
    auto& registry = Registry();
    registry.erase(std::remove_if(registry.begin(), registry.end(), [](auto& q) { return q.expired(); }),
                   registry.end());
    registry.push_back(own);
  }
  return own;
}

std::vector<std::shared_ptr<ThreadQueue>> AllThreadQueues() {
  std::lock_guard lock(registryMutex);
  std::vector<std::shared_ptr<ThreadQueue>> all;
  for (auto& weak : Registry()) {
    if (auto queue = weak.lock()) all.push_back(queue);
  }
  return all;
}

}  // namespace zuvola::kit
