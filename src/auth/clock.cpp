#include "auth/clock.h"

namespace quarn::auth {

Clock RealClock() {
  return Clock{[] { return std::chrono::system_clock::now(); }, http::SleepContext};
}

int64_t UnixSeconds(Clock::TimePoint t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace quarn::auth
