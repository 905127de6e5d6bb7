// jq programs over a response: compiled before the request is sent, run on the body it brings.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quarn::output {

/// The flag that takes a jq program: the root's, or a command's control flag where one of
/// its parameters has taken the name.
inline constexpr std::string_view kJqFlag = "jq";
inline constexpr std::string_view kJqFlagHelp = "Filter the response with a jq program";

/// A compiled jq program.
class JqProgram {
 public:
  /// Opens libjq on first use and compiles `program`. Fails with "load libjq: REASON", or
  /// with "jq: " and the library's messages (one a line) when the program does not compile.
  [[nodiscard]] static base::Result<JqProgram> Compile(const std::string& program);

  JqProgram(JqProgram&&) noexcept;
  JqProgram& operator=(JqProgram&&) noexcept;
  ~JqProgram();

  /// The results of the program run on each JSON value of `body` in turn (none for an empty
  /// body), stopping where it halts. An integer literal of the body beyond 2^53 that a
  /// result still carries keeps its digits (base::JsonInteger), unless another literal of
  /// the body reads as the same double; other numbers are doubles. Fails with "jq: cannot
  /// read the response: REASON" when the library does not read the body as JSON (it stops
  /// at 256 levels of nesting), "jq: MESSAGE" for an error the program raises (the first one
  /// ends the run), "jq: a result nests deeper than 10000 levels", and "jq: the response is
  /// too large for the library (N bytes, at most 2147483647)".
  [[nodiscard]] base::Result<std::vector<nlohmann::json>> Run(std::string_view body);

 private:
  struct State;
  explicit JqProgram(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quarn::output
