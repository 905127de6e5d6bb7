#include "http/context.h"

#include <algorithm>
#include <thread>

#include "base/text.h"

namespace quarn::http {

Context Context::WithDeadline(Clock::time_point deadline) const {
  Context child = *this;
  if (!child.deadline_ || deadline < *child.deadline_) {
    child.deadline_ = deadline;
    child.timeout_.reset();
  }
  return child;
}

Context Context::WithTimeout(std::chrono::nanoseconds timeout) const {
  const Clock::time_point deadline = Clock::now() + timeout;
  Context child = WithDeadline(deadline);
  if (child.deadline_ == deadline) child.timeout_ = timeout;
  return child;
}

std::pair<Context, Context::Canceller> Context::WithCancel() const {
  Context child = *this;
  auto flag = std::make_shared<std::atomic<bool>>(false);
  child.cancel_ = std::make_shared<const CancelNode>(CancelNode{flag, cancel_});
  Canceller cancel;
  cancel.flag_ = std::move(flag);
  return {std::move(child), std::move(cancel)};
}

std::optional<std::chrono::nanoseconds> Context::Remaining() const {
  if (!deadline_) return std::nullopt;
  return std::max(std::chrono::nanoseconds(0),
                  std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline_ - Clock::now()));
}

bool Context::Cancelled() const {
  for (const CancelNode* n = cancel_.get(); n != nullptr; n = n->parent.get()) {
    if (n->flag->load()) return true;
  }
  return false;
}

std::optional<base::Error> Context::Err() const {
  if (Cancelled()) return ErrCanceled();
  if (deadline_ && Clock::now() >= *deadline_) return DeadlineError();
  return std::nullopt;
}

base::Error Context::DeadlineError() const {
  if (!timeout_) return ErrDeadlineExceeded();
  return base::Error::Wrap("timed out after " + base::FormatDuration(*timeout_), ErrDeadlineExceeded());
}

const base::Error& ErrCanceled() {
  static const base::Error err = base::Error::New("canceled");
  return err;
}

const base::Error& ErrDeadlineExceeded() {
  static const base::Error err = base::Error::New("timed out");
  return err;
}

base::Status SleepContext(const Context& ctx, std::chrono::nanoseconds d) {
  // Short slices keep cancellation (raised from another thread or a signal handler's
  // flag) responsive without any machinery shared with the canceller.
  constexpr std::chrono::nanoseconds kSlice = std::chrono::milliseconds(20);
  auto end = Context::Clock::now() + d;
  for (;;) {
    if (auto err = ctx.Err()) return std::unexpected(*err);
    auto now = Context::Clock::now();
    if (now >= end) return {};
    auto step = std::min<std::chrono::nanoseconds>(end - now, kSlice);
    if (auto left = ctx.Remaining()) step = std::min(step, *left);
    std::this_thread::sleep_for(step);
  }
}

}  // namespace quarn::http
