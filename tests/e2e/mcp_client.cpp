#include "mcp_client.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "base/json.h"
#include "support/process.h"

namespace quarn::testing {

McpClient::McpClient(const std::vector<std::string>& argv) {
  const PipedChild child = SpawnPiped(argv);
  pid_ = child.pid;
  in_ = child.in;
  out_ = child.out;
  err_ = child.err;
}

McpClient::~McpClient() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {in_, out_, err_}) {
    if (fd >= 0) close(fd);
  }
}

void McpClient::Send(const std::string& line) {
  const std::string data = line + "\n";
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = write(in_, data.data() + written, data.size() - written);
    if (n <= 0) {
      ADD_FAILURE() << "the server stopped reading its input";
      return;
    }
    written += static_cast<std::size_t>(n);
  }
}

bool McpClient::pump(std::chrono::milliseconds timeout) {
  std::vector<pollfd> fds;
  for (int fd : {out_, err_}) {
    if (fd >= 0) fds.push_back({fd, POLLIN, 0});
  }
  if (fds.empty()) return false;
  if (poll(fds.data(), fds.size(), static_cast<int>(timeout.count())) <= 0) return true;
  for (const pollfd& p : fds) {
    if (p.revents == 0) continue;
    char buf[65536];
    const ssize_t n = read(p.fd, buf, sizeof buf);
    int& fd = p.fd == out_ ? out_ : err_;
    if (n <= 0) {
      close(fd);
      fd = -1;
    } else {
      (p.fd == out_ ? out_buffer_ : err_buffer_).append(buf, static_cast<std::size_t>(n));
    }
  }
  return true;
}

std::optional<std::string> McpClient::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const auto nl = out_buffer_.find('\n'); nl != std::string::npos) {
      std::string line = out_buffer_.substr(0, nl);
      out_buffer_.erase(0, nl + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (out_ < 0 || left.count() <= 0) return std::nullopt;
    pump(left);
  }
}

nlohmann::json McpClient::Request(const std::string& method, const nlohmann::json& params) {
  const long id = next_id_++;
  Send(base::WriteJsonCompact(nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}));
  auto line = ReadLine();
  if (!line) {
    ADD_FAILURE() << method << ": no answer; standard error so far: " << err_buffer_;
    return nullptr;
  }
  auto answer = base::ParseJson(*line);
  if (!answer || !answer->is_object() || (*answer)["jsonrpc"] != "2.0" || (*answer)["id"] != id ||
      (answer->contains("result") == answer->contains("error"))) {
    ADD_FAILURE() << method << ": not a JSON-RPC response to id " << id << ": " << *line;
    return nullptr;
  }
  return *answer;
}

nlohmann::json McpClient::Initialize(const std::string& version) {
  const nlohmann::json answer = Request("initialize", {{"protocolVersion", version},
                                                       {"capabilities", nlohmann::json::object()},
                                                       {"clientInfo", {{"name", "e2e"}, {"version", "1"}}}});
  Send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  return answer.is_object() ? answer["result"] : nullptr;
}

nlohmann::json McpClient::Call(const std::string& tool, const nlohmann::json& arguments) {
  const nlohmann::json answer = Request("tools/call", {{"name", tool}, {"arguments", arguments}});
  return answer.is_object() ? answer.value("result", nlohmann::json()) : nullptr;
}

ProcessResult McpClient::Finish() {
  close(in_);
  in_ = -1;
  // The server ends when its input does; one that does not is killed by the destructor.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && pump(std::chrono::milliseconds(100))) {
  }
  if (out_ >= 0 || err_ >= 0) {
    ADD_FAILURE() << "the server did not end when its input did";
    return {};
  }
  ProcessResult result;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = std::move(out_buffer_);
  result.err = std::move(err_buffer_);
  return result;
}

}  // namespace quarn::testing
