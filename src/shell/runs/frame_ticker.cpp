#include "shell/runs/frame_ticker.h"

namespace telvaro {

FrameTicker::FrameTicker(std::chrono::milliseconds period)
    : thread_([this, period](std::stop_token stop) {
        std::unique_lock lock(mutex_);
        // Wakes at once when the destructor asks the thread to stop.
        while (!wake_.wait_for(lock, stop, period, [] { return false; }) && !stop.stop_requested())
          due_.store(true, std::memory_order_relaxed);
      }) {}

}  // namespace telvaro
