#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "music/midi.h"

namespace telvaro::testing {

using Clock = std::chrono::steady_clock;

inline qint64 MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A wait may end late when the machine is busy, never early. Spacing is
// checked tightly from below (1 ms for whole-millisecond time stamps) and
// with room for a late wake-up from above.
constexpr qint64 kEarlyMs = 1;
constexpr qint64 kLateMs = 40;

inline void ExpectSpacing(qint64 from, qint64 to, qint64 expected) {
  EXPECT_GE(to - from, expected - kEarlyMs);
  EXPECT_LE(to - from, expected + kLateMs);
}

// The message words a recording sink received, in order.
inline std::vector<quint32> Words(const RecordingMidiSink& sink) {
  std::vector<quint32> words;
  for (const auto& event : sink.Events()) words.push_back(event.word);
  return words;
}

}  // namespace telvaro::testing
