// A transient status line on a terminal for long loops (all pages, waiting on an operation).
#pragma once

#include <iosfwd>
#include <memory>
#include <string_view>

namespace quarn::runtime {

/// Receives one status line at a time; each replaces the previous one.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void Show(std::string_view line) = 0;
  /// Removes the line; nothing to do when none is shown.
  virtual void Clear() = 0;
};

/// Rewrites a single terminal line in place: "\r" + line + erase-to-end-of-line, and
/// "\r" + erase-line to clear, so the line leaves no trace in the scrollback.
class TerminalProgress final : public ProgressSink {
 public:
  explicit TerminalProgress(std::ostream& out) : out_(out) {}
  void Show(std::string_view line) override;
  void Clear() override;

 private:
  std::ostream& out_;
  bool shown_ = false;
};

/// A TerminalProgress writing to `out` when `fd` is a terminal and `debug` is off (debug
/// traces own standard error then); nullptr otherwise, so pipes and logs see nothing.
std::unique_ptr<ProgressSink> NewTerminalProgress(int fd, std::ostream& out, bool debug);

/// Shows lines on a sink that may be null and clears it when the scope ends, whatever way
/// the loop left.
class ProgressLine {
 public:
  explicit ProgressLine(ProgressSink* sink) : sink_(sink) {}
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() {
    if (sink_ != nullptr) sink_->Clear();
  }
  void Show(std::string_view line) {
    if (sink_ != nullptr) sink_->Show(line);
  }

 private:
  ProgressSink* sink_;
};

/// The sink a loop uses: `injected` when given, else the command's error stream `err` when
/// `err_fd`, the descriptor behind it, is a terminal; none at all under debug, without `err`
/// or with an unknown descriptor (-1: a caller's own stream). `owned` keeps a sink created
/// here alive.
ProgressSink* ChooseProgress(ProgressSink* injected, bool debug, std::ostream* err, int err_fd,
                             std::unique_ptr<ProgressSink>& owned);

}  // namespace quarn::runtime
