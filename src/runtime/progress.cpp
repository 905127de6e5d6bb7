#include "runtime/progress.h"

#include <ostream>

#include "base/sys/terminal.h"

namespace quarn::runtime {
namespace {

constexpr std::string_view kEraseToEnd = "\x1b[K";

}  // namespace

void TerminalProgress::Show(std::string_view line) {
  out_ << '\r' << line << kEraseToEnd << std::flush;
  shown_ = true;
}

void TerminalProgress::Clear() {
  if (!shown_) return;
  out_ << '\r' << kEraseToEnd << std::flush;
  shown_ = false;
}

std::unique_ptr<ProgressSink> NewTerminalProgress(int fd, std::ostream& out, bool debug) {
  if (debug || !base::IsTerminal(fd)) return nullptr;
  return std::make_unique<TerminalProgress>(out);
}

ProgressSink* ChooseProgress(ProgressSink* injected, bool debug, std::ostream* err, int err_fd,
                             std::unique_ptr<ProgressSink>& owned) {
  if (debug) return nullptr;
  if (injected != nullptr) return injected;
  if (err == nullptr || err_fd < 0) return nullptr;
  owned = NewTerminalProgress(err_fd, *err, debug);
  return owned.get();
}

}  // namespace quarn::runtime
