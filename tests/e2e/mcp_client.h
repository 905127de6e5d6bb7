// A scripted MCP client for the end-to-end tests: the server as a child process over pipes,
// one message a line each way.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"

namespace quarn::testing {

class McpClient {
 public:
  /// Starts `argv` (argv[0] looked up on PATH) with the test process's environment.
  explicit McpClient(const std::vector<std::string>& argv);
  /// Ends a server still running.
  ~McpClient();
  McpClient(const McpClient&) = delete;
  McpClient& operator=(const McpClient&) = delete;

  /// Writes `line` and a line feed to the server's standard input.
  void Send(const std::string& line);
  /// The next line of the server's standard output, without its line feed; nullopt when none
  /// arrives within `timeout` or the output ends.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  /// Sends a request with the next id and returns the answer (null when none came); fails the
  /// test when the answer is not one JSON-RPC response to that id.
  nlohmann::json Request(const std::string& method, const nlohmann::json& params = nlohmann::json::object());
  /// initialize at `version`, then notifications/initialized; the initialize result.
  nlohmann::json Initialize(const std::string& version = "2025-06-18");
  /// tools/call and its result.
  nlohmann::json Call(const std::string& tool, const nlohmann::json& arguments);

  /// Closes standard input and waits for the server to end: its exit code, the output not
  /// read yet, and everything it wrote on standard error.
  ProcessResult Finish();

 private:
  // Reads what is ready on standard output and error within `timeout`; false once both
  // have ended.
  bool pump(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string out_buffer_;
  std::string err_buffer_;
  long next_id_ = 1;
};

}  // namespace quarn::testing
