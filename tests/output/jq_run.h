// Runs a --jq program in the tests: its results as compact JSON texts, or its error.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "output/jq_filter.h"

namespace quarn::output {

struct JqRun {
  /// The results as compact JSON, or "compile: MESSAGE" / "run: MESSAGE" alone.
  std::vector<std::string> results;
  JqExit exit;
  /// What the program's debug wrote.
  std::string debug;
};

inline JqRun RunJq(const std::string& program, std::string_view body) {
  JqRun out;
  auto compiled = JqProgram::Compile(program);
  if (!compiled) {
    out.results = {"compile: " + compiled.error().Message()};
    return out;
  }
  std::ostringstream debug;
  auto exit = compiled->Run(body, debug, [&](nlohmann::json r) -> base::Status {
    out.results.push_back(base::WriteJsonCompact(r));
    return {};
  });
  out.debug = debug.str();
  if (!exit) {
    out.results = {"run: " + exit.error().Message()};
    return out;
  }
  out.exit = *exit;
  return out;
}

}  // namespace quarn::output
