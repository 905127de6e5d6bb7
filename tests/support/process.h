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

/// A child whose standard input, output and error are pipes; the caller owns the three
/// descriptors (`in` to write to, `out` and `err` to read from) and waits for `pid`.
struct PipedChild {
  int pid = -1;
  int in = -1;
  int out = -1;
  int err = -1;
};

/// Starts `argv` (argv[0] looked up on PATH) with `env_overrides` ("NAME=value") added to the
/// environment. Throws when a pipe or the spawn fails.
PipedChild SpawnPiped(const std::vector<std::string>& argv, const std::vector<std::string>& env_overrides = {});

/// Runs `argv` (argv[0] looked up on PATH) with `env_overrides` ("NAME=value") added to the
/// environment, writing `input` to its standard input.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = "",
                         const std::vector<std::string>& env_overrides = {});

/// Environment entries ("NAME=value") that run a child on clocks `speed` times faster than real
/// time: its clocks, sleeps and waits (libfaketime, which scripts/bootstrap installs), so a limit
/// of 30 s passes in 30/speed s. Throws when the library is not installed.
std::vector<std::string> FastClock(int speed);

/// The built program (from TELVIO_BIN).
std::string TelvioBinary();

}  // namespace quarn::testing
