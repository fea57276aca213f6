#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace telvaro {

// Raises a flag once per period on a thread of its own, so that a program
// run can ask before every statement whether a frame is due for the price
// of one memory read; reading a clock that often costs a noticeable share
// of a run.
class FrameTicker {
 public:
  explicit FrameTicker(std::chrono::milliseconds period);
  FrameTicker(const FrameTicker&) = delete;
  FrameTicker& operator=(const FrameTicker&) = delete;

  // True once after every tick.
  bool TakeDue() { return due_.load(std::memory_order_relaxed) && due_.exchange(false, std::memory_order_relaxed); }

 private:
  std::atomic<bool> due_{false};
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace telvaro
