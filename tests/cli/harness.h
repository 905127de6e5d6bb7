// Runs a command tree in-process with chosen arguments and captured streams.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"

namespace quarn::cli::harness {

struct Outcome {
  base::Status status;
  std::string out;
  std::string err;
  [[nodiscard]] std::string error() const { return status ? "" : status.error().Message(); }
};

inline Outcome Exec(Command& root, std::vector<std::string> args) {
  std::ostringstream out, err;
  root.SetArgs(std::move(args));
  root.SetOut(&out);
  root.SetErr(&err);
  base::Status st = root.Execute();
  return {std::move(st), out.str(), err.str()};
}

}  // namespace quarn::cli::harness
