// How the server runs the program's own command lines: in-process, with streams it chooses.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::mcp {

/// Runs one command line of the program (the arguments after its name) reading `in` and
/// writing `out` and `err`; returns the exit code the program would end with.
using Runner =
    std::function<int(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)>;

/// What a session fixes for every command line it runs that a command line cannot say.
struct RunnerSettings {
  bool same_origin_redirects = false;  ///< no exchange follows a redirect to another origin
};

/// The runner of a session with `settings`.
using RunnerFactory = std::function<Runner(const RunnerSettings& settings)>;

struct RunOutcome {
  int exit_code = 0;
  std::string out;
  std::string err;
};

/// Runs `args` with `input` as its standard input, which is never a terminal, so no command
/// prompts; the output and error streams are captured.
[[nodiscard]] RunOutcome RunCaptured(const Runner& runner, const std::vector<std::string>& args,
                                     std::string_view input = {});

}  // namespace quarn::mcp
