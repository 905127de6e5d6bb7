#include "base/error.h"

namespace quarn::base {
namespace {

class TextError final : public ErrorPayload {
 public:
  explicit TextError(std::string m) : message_(std::move(m)) {}
  std::string Message() const override { return message_; }

 private:
  std::string message_;
};

class WrapError final : public ErrorPayload {
 public:
  WrapError(std::string m, Error cause) : message_(std::move(m)), cause_(std::move(cause)) {}
  std::string Message() const override { return message_; }
  const Error* Cause() const override { return &cause_; }

 private:
  std::string message_;
  Error cause_;
};

}  // namespace

Error Error::New(std::string message) { return Make<TextError>(std::move(message)); }

Error Error::Wrap(std::string message, Error cause) {
  return Make<WrapError>(std::move(message), std::move(cause));
}

Error Error::Prefix(std::string_view prefix, Error cause) {
  std::string text(prefix);
  text += ": ";
  text += cause.Message();
  return Wrap(std::move(text), std::move(cause));
}

bool Error::Is(const Error& target) const {
  for (const Error* e = this; e != nullptr; e = e->Cause()) {
    if (e->payload_ == target.payload_) return true;
  }
  return false;
}

}  // namespace quarn::base
