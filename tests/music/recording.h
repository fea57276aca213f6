#pragma once

#include <chrono>
#include <vector>

#include "music/midi.h"

namespace telvaro::testing {

using Clock = std::chrono::steady_clock;

inline qint64 MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The message words a recording sink received, in order.
inline std::vector<quint32> Words(const RecordingMidiSink& sink) {
  std::vector<quint32> words;
  for (const auto& event : sink.Events()) words.push_back(event.word);
  return words;
}

}  // namespace telvaro::testing
