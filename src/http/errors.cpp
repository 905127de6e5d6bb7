#include "http/errors.h"

#include "base/text.h"
#include "http/redact.h"

namespace quarn::http {

std::string HTTPError::Message() const {
  // The message reaches terminals and logs: a credential the server echoes, or one in the
  // query, is masked as the trace masks it, the whole body before it is cut.
  constexpr size_t kMaxBody = 200;
  std::string snippet = redactDebugBody("application/json", body_);
  if (snippet.size() > kMaxBody) {
    snippet.resize(kMaxBody);
    snippet += "…";
  }
  return method_ + " " + redactURLQuery(url_) + ": HTTP " + std::to_string(status_) + ": " +
         std::string(base::TrimSpace(snippet));
}

}  // namespace quarn::http
