#include "cli/args.h"

#include "base/text.h"

namespace quarn::cli {

using base::Fail;

ArgsFn NoArgs() {
  return [](const Command& c, const std::vector<std::string>& args) -> base::Status {
    if (!args.empty()) return Fail("unknown command " + base::Quote(args[0]) + " for " + base::Quote(c.CommandPath()));
    return {};
  };
}

ArgsFn MinimumNArgs(size_t n) {
  return [n](const Command&, const std::vector<std::string>& args) -> base::Status {
    if (args.size() < n) {
      return Fail("requires at least " + std::to_string(n) + " arg(s), only received " + std::to_string(args.size()));
    }
    return {};
  };
}

ArgsFn ExactArgs(size_t n) {
  return [n](const Command&, const std::vector<std::string>& args) -> base::Status {
    if (args.size() != n) {
      return Fail("accepts " + std::to_string(n) + " arg(s), received " + std::to_string(args.size()));
    }
    return {};
  };
}

}  // namespace quarn::cli
