// The wall clock and sleeper of the device login, a seam so tests never really wait.
#pragma once

#include <chrono>
#include <functional>

#include "base/error.h"
#include "http/context.h"

namespace quarn::auth {

struct Clock {
  using TimePoint = std::chrono::system_clock::time_point;
  std::function<TimePoint()> now;
  /// Waits `d` unless the context ends first, then fails with the context's error.
  std::function<base::Status(const http::Context&, std::chrono::nanoseconds)> sleep;
};

/// The system clock and http::SleepContext.
Clock RealClock();

/// Whole Unix seconds of `t`.
int64_t UnixSeconds(Clock::TimePoint t);

}  // namespace quarn::auth
