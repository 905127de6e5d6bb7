// Error values: a message plus the error it wraps, classified by walking the chain.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace quarn::base {

class Error;

/// Payload behind an Error. Subclasses add typed data (HTTP status, exit codes, ...)
/// and are found through wrapping layers with Error::As<T>().
class ErrorPayload {
 public:
  virtual ~ErrorPayload() = default;
  /// The full text of this error, wrapped causes included.
  [[nodiscard]] virtual std::string Message() const = 0;
  /// The wrapped error, or nullptr.
  [[nodiscard]] virtual const Error* Cause() const { return nullptr; }
};

/// A cheap-to-copy, immutable error value.
class [[nodiscard]] Error {
 public:
  explicit Error(std::shared_ptr<const ErrorPayload> payload) : payload_(std::move(payload)) {}

  /// A leaf error with the given text.
  static Error New(std::string message);
  /// An error whose text is `message` (already containing the cause's text where the
  /// format wants it) and which keeps `cause` findable.
  static Error Wrap(std::string message, Error cause);
  /// `prefix: <cause text>`, keeping `cause` findable.
  static Error Prefix(std::string_view prefix, Error cause);
  template <class T, class... A>
  static Error Make(A&&... args) {
    return Error(std::make_shared<const T>(std::forward<A>(args)...));
  }

  [[nodiscard]] std::string Message() const { return payload_->Message(); }
  [[nodiscard]] const Error* Cause() const { return payload_->Cause(); }

  /// The first payload of type T in this error's chain, or nullptr.
  template <class T>
  [[nodiscard]] const T* As() const {
    for (const Error* e = this; e != nullptr; e = e->Cause()) {
      if (auto* p = dynamic_cast<const T*>(e->payload_.get())) return p;
    }
    return nullptr;
  }
  /// Whether `target` (by identity) is this error or one it wraps.
  [[nodiscard]] bool Is(const Error& target) const;

 private:
  std::shared_ptr<const ErrorPayload> payload_;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> Fail(std::string message) {
  return std::unexpected(Error::New(std::move(message)));
}
inline std::unexpected<Error> Fail(Error e) { return std::unexpected(std::move(e)); }

}  // namespace quarn::base

/// Propagate the error of a Status/Result expression.
#define QUARN_TRY(expr)                                            \
  do {                                                             \
    if (auto quarn_try_r_ = (expr); !quarn_try_r_)                 \
      return std::unexpected(std::move(quarn_try_r_).error());     \
  } while (0)
