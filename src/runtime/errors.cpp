#include "runtime/errors.h"

#include <ostream>

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/text.h"

namespace quarn::runtime {

const base::Error& ErrNotAuthenticated() {
  static const base::Error sentinel = base::Error::New("not authenticated");
  return sentinel;
}

base::Error NewNotAuthenticatedError(std::string_view cli_name) {
  const std::string name(cli_name);
  return base::Error::Wrap("not logged in to any " + name + " host; run `" + name +
                               " auth login` to authenticate: " + ErrNotAuthenticated().Message(),
                           ErrNotAuthenticated());
}

std::optional<QuarnError> ClassifyError(const std::optional<base::Error>& err) {
  if (!err) return std::nullopt;
  if (const auto* classified = err->As<QuarnError>()) return *classified;
  if (err->Is(ErrNotAuthenticated())) {
    return QuarnError("not_authenticated", err->Message(), kExitNotAuthenticated, err);
  }
  if (err->As<http::HTTPError>() != nullptr) return QuarnError("api_error", err->Message(), kExitAPIError, err);
  return QuarnError("general", err->Message(), kExitFailure, err);
}

int FormatError(const std::optional<base::Error>& err, std::string_view format, std::ostream& out) {
  auto classified = ClassifyError(err);
  if (!classified) return 0;
  if (format == "json") {
    nlohmann::ordered_json inner;
    inner["code"] = classified->Code();
    inner["message"] = classified->Message();
    nlohmann::ordered_json envelope;
    envelope["error"] = std::move(inner);
    out << base::WriteJsonIndented(envelope);
  } else {
    // Messages carry server text; escaped, it cannot rewrite the user's screen.
    out << "Error: " << base::EscapeControls(classified->Message(), true) << "\n";
  }
  out.flush();
  return classified->ExitCode();
}

}  // namespace quarn::runtime
