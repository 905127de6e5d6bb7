#include "mcp/serve.h"

#include <ostream>

#include "cli/fd_output.h"
#include "mcp/line_reader.h"

namespace quarn::mcp {

base::Status Serve(std::istream& in, std::ostream& out, Session& session, std::size_t limit) {
  LineReader reader(in, limit);
  while (auto line = reader.Next()) {
    auto answer = line->too_long ? std::optional(Session::TooLongAnswer(limit)) : session.HandleLine(line->text);
    if (!answer) continue;
    out << *answer << '\n';
    QUARN_TRY(cli::FlushOutput(out));
  }
  return {};
}

}  // namespace quarn::mcp
