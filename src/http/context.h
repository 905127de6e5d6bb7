// Deadline and cancellation that callers hand down to exchanges and waits.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "base/error.h"

namespace quarn::http {

/// A cheap-to-copy value carrying an optional deadline and a cancellation signal.
/// Derived contexts inherit both from their parent and may only tighten them.
class Context {
 public:
  using Clock = std::chrono::steady_clock;

  /// The empty context: no deadline, never cancelled.
  static Context Background() { return Context(); }

  /// A child whose deadline is the earlier of the parent's and now + `timeout`; when `timeout`
  /// sets it, the child remembers the span for its messages ("timed out after 30s").
  [[nodiscard]] Context WithTimeout(std::chrono::nanoseconds timeout) const;
  /// A child whose deadline is the earlier of the parent's and `deadline`.
  [[nodiscard]] Context WithDeadline(Clock::time_point deadline) const;

  /// A child with its own cancellation signal, and the function that raises it.
  /// Cancelling a parent cancels its children; the function is safe to call from any thread.
  class Canceller {
   public:
    void operator()() const {
      if (flag_) flag_->store(true);
    }

   private:
    friend class Context;
    std::shared_ptr<std::atomic<bool>> flag_;
  };
  [[nodiscard]] std::pair<Context, Canceller> WithCancel() const;

  [[nodiscard]] std::optional<Clock::time_point> Deadline() const { return deadline_; }
  /// The span of the WithTimeout call that set the deadline; nullopt when none did.
  [[nodiscard]] std::optional<std::chrono::nanoseconds> Timeout() const { return timeout_; }
  /// Time left before the deadline (never negative); nullopt without a deadline.
  [[nodiscard]] std::optional<std::chrono::nanoseconds> Remaining() const;
  /// Whether the context was cancelled (by this one's canceller or an ancestor's).
  [[nodiscard]] bool Cancelled() const;
  /// ErrCanceled() after cancellation, DeadlineError() once the deadline has passed, nullopt
  /// while the context is live.
  [[nodiscard]] std::optional<base::Error> Err() const;
  /// What running out of time reads as: "timed out after 30s" (or "timed out" when no
  /// timeout set the deadline), wrapping ErrDeadlineExceeded().
  [[nodiscard]] base::Error DeadlineError() const;

 private:
  struct CancelNode {
    std::shared_ptr<std::atomic<bool>> flag;
    std::shared_ptr<const CancelNode> parent;
  };
  std::optional<Clock::time_point> deadline_;
  std::optional<std::chrono::nanoseconds> timeout_;
  std::shared_ptr<const CancelNode> cancel_;
};

/// "canceled", matched with Error::Is.
const base::Error& ErrCanceled();
/// "timed out", matched with Error::Is.
const base::Error& ErrDeadlineExceeded();

/// Sleeps for `d`, or less when the context ends first; then returns ctx.Err()
/// if the context has ended, success otherwise.
base::Status SleepContext(const Context& ctx, std::chrono::nanoseconds d);

}  // namespace quarn::http
