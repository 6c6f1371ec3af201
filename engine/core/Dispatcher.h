#pragma once
// Hands work from worker threads to the main thread. Post from anywhere; Drain runs on the main thread.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class Dispatcher {
public:
  void Post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
  }
  // Runs what was queued before the call; work posted while draining waits for the next drain.
  size_t Drain() {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(queue_);
    }
    for (auto& fn : batch) fn();
    return batch.size();
  }
  bool Empty() const {
    std::lock_guard lock(mutex_);
    return queue_.empty();
  }

private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace engine
