#include "auth/secret_input.h"

#include <ostream>

#include "auth/hidden_input.h"
#include "base/text.h"

namespace quarn::auth {
namespace {

base::Result<std::string> readWithPrompt(base::Input& in, std::ostream& err, std::string_view prompt, bool read_all) {
  if (read_all) {
    auto all = in.ReadAll();
    if (!all) return std::unexpected(all.error());
    return std::string(base::TrimSpace(*all));
  }
  if (in.IsTerminal()) {
    err << prompt << std::flush;
    auto secret = readPasswordRobust(in);
    err << "\n" << std::flush;
    return secret;
  }
  return readTrimmedLine(in);
}

}  // namespace

base::Result<std::string> readTrimmedLine(base::Input& in) {
  auto line = in.ReadLine();
  if (!line) return std::unexpected(line.error());
  return std::string(base::TrimSpace(*line));
}

base::Result<std::string> readSecret(base::Input& in, std::ostream& err, std::string_view label, bool read_all) {
  return readWithPrompt(in, err, "? Paste your " + std::string(label) + ": ", read_all);
}

base::Result<std::string> readToken(base::Input& in, std::ostream& err, bool read_all) {
  return readWithPrompt(in, err, "? Paste your authentication token: ", read_all);
}

}  // namespace quarn::auth
