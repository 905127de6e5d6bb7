// Runs the built program with its standard input on a pseudo-terminal and its outputs on pipes.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

namespace quarn::testing {

class TerminalRun {
 public:
  /// Starts build/telvio with `args`, `env` ("NAME=value") added to the environment, in the
  /// working directory `cwd` (the test's own when empty).
  TerminalRun(std::vector<std::string> args, const std::vector<std::string>& env, const std::string& cwd = "");
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  /// Reads standard output (or error) until it contains `text`; false after five seconds.
  bool AwaitOut(const std::string& text) { return await(out_, out_text_, text); }
  bool AwaitErr(const std::string& text) { return await(err_, err_text_, text); }
  /// Waits until the program has put the terminal into raw mode.
  [[nodiscard]] bool AwaitRawMode() const;
  /// Types on the terminal.
  void Type(const std::string& keys) const;
  /// Closes the terminal's other side, as when the terminal window goes away.
  void HangUp();
  void Signal(int sig) const;

  /// Waits for the exit and collects the rest of both outputs.
  int Wait();
  [[nodiscard]] const std::string& Out() const { return out_text_; }
  [[nodiscard]] const std::string& Err() const { return err_text_; }
  /// Whether the terminal is back in the mode it had before the program ran.
  [[nodiscard]] bool ModeRestored() const;
  /// Whatever the terminal echoed back.
  [[nodiscard]] std::string Echoed() const;

 private:
  static bool await(int fd, std::string& sink, const std::string& text);
  static void drain(int fd, std::string& sink);

  int master_ = -1, slave_ = -1, out_ = -1, err_ = -1;
  pid_t pid_ = -1;
  bool waited_ = false;
  termios before_{};
  std::string out_text_, err_text_;
};

}  // namespace quarn::testing
