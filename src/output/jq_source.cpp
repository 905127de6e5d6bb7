#include "output/jq_source.h"

#include "output/jq_prelude.h"

namespace quarn::output {
namespace {

bool wordByte(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// The first word of a program, past blanks and comments.
std::string_view firstWord(std::string_view program) {
  for (;;) {
    const auto start = program.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    program.remove_prefix(start);
    if (program.front() != '#') break;
    const auto end = program.find_first_of("\r\n");
    if (end == std::string_view::npos) return {};
    program.remove_prefix(end);
  }
  std::size_t n = 0;
  while (n < program.size() && wordByte(program[n])) ++n;
  return program.substr(0, n);
}

std::string trimEnd(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

base::Result<std::string> JqSource(std::string_view program) {
  // Imports can only open a program. Anywhere else, after the prelude's definitions, they do
  // not parse.
  const std::string_view word = firstWord(program);
  if (word == "import" || word == "include" || word == "module") {
    return base::Fail("jq: modules are not supported: a program cannot import, include or declare one");
  }
  std::string source(JqPrelude());
  source += program;
  return source;
}

std::string JqCompileMessage(const std::vector<std::string>& messages) {
  // Each error reads "jq: error: MESSAGE at <top-level>, line N:" and the program's line
  // N, padded with blanks; a count ("jq: 1 compile error") follows that adds nothing.
  const std::string shown_prelude = ":\n" + std::string(JqPrelude());
  std::string out;
  for (const std::string& m : messages) {
    if (m.starts_with("jq: ") && (m.ends_with(" compile error") || m.ends_with(" compile errors"))) continue;
    std::string text = trimEnd(std::string_view(m).substr(m.starts_with("jq: error: ") ? 11 : 0));
    if (const auto at = text.find(shown_prelude); at != std::string::npos) text.erase(at + 2, shown_prelude.size() - 2);
    if (!out.empty()) out += '\n';
    out += text;
  }
  return out.empty() ? "the program does not compile" : out;
}

}  // namespace quarn::output
