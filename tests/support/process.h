// Runs a program as a child process, feeding stdin and capturing stdout, stderr and the exit code.
#pragma once

#include <string>
#include <vector>

namespace quarn::testing {

struct ProcessResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

/// Runs `argv` (argv[0] looked up on PATH) with `env_overrides` ("NAME=value") added to the
/// environment, writing `input` to its standard input.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = "",
                         const std::vector<std::string>& env_overrides = {});

/// The built program (from TELVIO_BIN).
std::string TelvioBinary();

}  // namespace quarn::testing
