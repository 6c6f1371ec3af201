#pragma once
// Wall-clock time of the device. Timers and the energy meter count real time, also while the
// game is closed; tests move the clock instead of waiting.
#include <chrono>

namespace Korvel::Tool {

class Clock {
public:
  using TimePoint = std::chrono::system_clock::time_point;
  static TimePoint Now() { return (frozen_ ? frozenAt_ : std::chrono::system_clock::now()) + offset_; }
  static void Advance(std::chrono::seconds s) { offset_ += s; }
  // Stops the clock at the present moment (tests that compare exact durations).
  static void Freeze() {
    frozenAt_ = std::chrono::system_clock::now();
    frozen_ = true;
  }
  static void ResetOffset() {
    offset_ = {};
    frozen_ = false;
  }

private:
  static inline std::chrono::system_clock::duration offset_{};
  static inline bool frozen_ = false;
  static inline TimePoint frozenAt_{};
};

// The JSON date text of a moment: ISO 8601 with the local offset, in quotes,
// e.g. "2026-12-23T14:07:33.1234567+03:30".
std::string ToJsonDate(Clock::TimePoint t);
// Reads what ToJsonDate wrote (and plain ISO 8601 with Z); false when the text is not a date or
// lies outside the years 1900 to 2200 (beyond them the clock's own range would overflow).
bool FromJsonDate(const std::string& text, Clock::TimePoint& out);

}  // namespace Korvel::Tool
