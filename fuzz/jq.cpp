// --jq: the first byte picks one of a set of programs that end on any input (a program the
// fuzzer wrote could loop for ever), the rest is the response. Its results, or its error, come
// back through every output format, and a table never holds what would drive a terminal. With
// the first byte's high bit set, the rest is also compiled as a program of its own.
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_input.h"
#include "output/jq_filter.h"
#include "output/output.h"

using namespace quarn;

namespace {

// The last ones reach what the library once got wrong: inputs and debug without their
// callbacks, empty regular-expression matches, indices of "", times out of range,
// error(null), halt_error, and strings printed bare.
constexpr std::array<const char*, 22> kPrograms = {
    ".", ".[]?", ".data[]? | {id, name}", "[..] | length", "tostring", "[paths]", "to_entries?",
    "keys?", "map(. + 1)?", ".[0]?", "tojson | fromjson", "select(type == \"number\") | . * 2",
    "[inputs]", "try input catch .", "debug", "tostring | .[:64] | gsub(\"\"; \"-\")",
    "tostring | .[:64] | [match(\"\"; \"g\"), match(\"(?=.)|$\"; \"g\")] | length",
    "tostring | .[:64] | indices(\"\")", ".. | numbers | todate", "error(null)", "halt_error(0)", ".. | strings",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Compiling takes the library long (it compiles its own builtins each time): the fixed
  // programs are compiled once, and the input as a program only when the first byte asks.
  static std::vector<output::JqProgram> programs = [] {
    std::vector<output::JqProgram> out;
    for (const char* text : kPrograms) {
      auto program = output::JqProgram::Compile(text);
      fuzz::Check(program.has_value(), "a fixed program compiles", text);
      out.push_back(std::move(*program));
    }
    return out;
  }();
  if (size == 0) return 0;
  const std::string_view body = fuzz::Text(data + 1, size - 1);
  if (data[0] & 0x80) (void)output::JqProgram::Compile(std::string(body));

  std::vector<nlohmann::json> results;
  std::ostringstream debug;
  auto run = programs[data[0] % programs.size()].Run(body, debug, [&](nlohmann::json r) -> base::Status {
    results.push_back(std::move(r));
    return {};
  });
  if (!run) {
    fuzz::Check(run.error().Message().starts_with("jq: "), "a failed run says it was jq's", run.error().Message());
    return 0;
  }
  fuzz::Check(!fuzz::DrivesTerminal(debug.str()), "debug output is escaped", debug.str());
  for (std::string_view format : output::FormatterNames()) {
    std::ostringstream out;
    auto writer = output::NewResultWriter(format, out);
    fuzz::Check(writer.has_value(), "every published format writes results", format);
    base::Status status;
    for (const nlohmann::json& r : results) {
      if (status) status = (*writer)->Add(r);
    }
    if (status) status = (*writer)->Finish();
    fuzz::Check(status.has_value(), "results format", status ? "" : status.error().Message());
    if (format == "table") fuzz::Check(!fuzz::DrivesTerminal(out.str()), "a table is safe on a terminal", out.str());
  }
  return 0;
}
