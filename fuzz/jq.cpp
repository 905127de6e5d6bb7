// --jq: the first byte picks one of a set of programs that end on any input (a program the
// fuzzer wrote could loop for ever), the rest is the response. Its results, or its error, come
// back through every output format. With the first byte's high bit set, the rest is also
// compiled as a program of its own.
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

constexpr std::array<const char*, 12> kPrograms = {
    ".", ".[]?", ".data[]? | {id, name}", "[..] | length", "tostring", "[paths]", "to_entries?",
    "keys?", "map(. + 1)?", ".[0]?", "tojson | fromjson", "select(type == \"number\") | . * 2",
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

  auto results = programs[data[0] % programs.size()].Run(body);
  if (!results) {
    fuzz::Check(results.error().Message().starts_with("jq: "), "a failed run says it was jq's",
                results.error().Message());
    return 0;
  }
  for (std::string_view format : output::FormatterNames()) {
    std::ostringstream out;
    auto status = output::FormatResults(*results, format, out, {});
    fuzz::Check(status.has_value(), "results format", status ? "" : status.error().Message());
  }
  return 0;
}
