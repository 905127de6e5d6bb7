// Runs a command tree in-process with chosen arguments and captured streams.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "support/result_assert.h"

namespace quarn::cli::harness {

struct Outcome {
  base::Status status;
  std::string out;
  std::string err;
  [[nodiscard]] std::string error() const { return ::quarn::testing::ErrorText(status); }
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
