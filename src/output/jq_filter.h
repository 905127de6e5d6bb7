// jq programs over a response: compiled before the request is sent, run on the body it brings.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quarn::output {

/// The flag that takes a jq program: the root's, or a command's control flag where one of
/// its parameters has taken the name.
inline constexpr std::string_view kJqFlag = "jq";
inline constexpr std::string_view kJqFlagHelp = "Filter the response with a jq program";

/// How a run that did not fail ended.
struct JqExit {
  /// 0 when the results ran out or the program called halt; the code halt_error gave
  /// otherwise (5 unless the program chose one).
  int code = 0;
  /// What halt_error gave for standard error: a string as it is, any other value as compact
  /// JSON and a line feed. Empty otherwise.
  std::string message;
};

/// Takes one result of a run; a failure it returns ends the run with that failure.
using JqResultFn = std::function<base::Status(nlohmann::json result)>;

/// A compiled jq program.
class JqProgram {
 public:
  /// Opens libjq on first use and compiles `program` after the definitions of JqPrelude,
  /// without the library's $HOME/.jq. Fails with "load libjq: REASON", with the refusal of
  /// JqSource for a program that imports or includes a module, or with "jq: " and
  /// JqCompileMessage when the program does not compile.
  [[nodiscard]] static base::Result<JqProgram> Compile(const std::string& program);

  JqProgram(JqProgram&&) noexcept;
  JqProgram& operator=(JqProgram&&) noexcept;
  ~JqProgram();

  /// Runs the program on each JSON value of `body` in turn (none for an empty body), handing
  /// each result to `on_result` as it is produced, until the values run out or the program
  /// halts. `input` and `inputs` find no further values; what `debug` shows goes to `debug`,
  /// a line each ("jq debug: " and compact JSON, control characters escaped). An integer literal of the
  /// body beyond 2^53 that a result still carries keeps its digits (base::JsonInteger),
  /// unless another literal of the body reads as the same double; other numbers are doubles.
  /// Fails with "jq: cannot read the response: REASON" when the library does not read the
  /// body as JSON (it stops at 256 levels of nesting), "jq: MESSAGE" for an error the
  /// program raises (the first one ends the run), "jq: a result nests deeper than 10000
  /// levels", "jq: the response is too large for the library (N bytes, at most 2147483647)",
  /// or what `on_result` returned.
  [[nodiscard]] base::Result<JqExit> Run(std::string_view body, std::ostream& debug, const JqResultFn& on_result);

 private:
  struct State;
  explicit JqProgram(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quarn::output
