#include "http/errors.h"

#include "base/text.h"

namespace quarn::http {

std::string HTTPError::Message() const {
  constexpr size_t kMaxBody = 200;
  std::string snippet = body_;
  if (snippet.size() > kMaxBody) {
    snippet.resize(kMaxBody);
    snippet += "…";
  }
  return method_ + " " + url_ + ": HTTP " + std::to_string(status_) + ": " +
         std::string(base::TrimSpace(snippet));
}

}  // namespace quarn::http
