// --jq programs without end, run as a process whose reader goes away (as `| head -c` does):
// results are written as they come, so the program ends with its reader, in bounded memory.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/logged_in_platform.h"

namespace quarn::testing {
namespace {

constexpr int kDeadlineMs = 30000;

struct ReaderGone {
  std::string first;   // what arrived before the reader went away
  int exit_code = -1;  // 128 + N for signal N; -1 when the program had not ended by the deadline
};

class JqStreaming : public LoggedInPlatform {
 protected:
  void SetUp() override {
    auto json = &LoggedInPlatform::Json;
    server_.Routes().Get("/api/v1/alerts",
                         [json](const httplib::Request&, httplib::Response& res) { json(res, 200, "{}"); });
    StartLoggedIn();
  }

  // The program with its address space bounded to 1 GiB where the build allows it: one that
  // holds its results fails fast then, instead of taking the machine's memory.
  std::vector<std::string> argv(const std::vector<std::string>& args) const {
    std::vector<std::string> out;
#ifndef TELVIO_ADDRESS_SANITIZER
    out = {"prlimit", "--as=" + std::to_string(std::size_t{1} << 30), "--"};
#endif
    out.push_back(TelvioBinary());
    out.insert(out.end(), args.begin(), args.end());
    return out;
  }

  // Reads `bytes` bytes of the program's output, closes the pipe and waits for the program.
  ReaderGone readThenLeave(const std::vector<std::string>& args, std::size_t bytes) {
    const PipedChild child = SpawnPiped(argv(args), {"TELVIO_CONFIG_DIR=" + dir_.Path(), "TELVIO_HOST=" + host_});
    close(child.in);
    ReaderGone out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (out.first.size() < bytes && std::chrono::steady_clock::now() < deadline) {
      pollfd p{child.out, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      const ssize_t n = read(child.out, buf, std::min(sizeof buf, bytes - out.first.size()));
      if (n <= 0) break;
      out.first.append(buf, static_cast<std::size_t>(n));
    }
    close(child.out);
    close(child.err);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
        out.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return out;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child.pid, SIGKILL);
    waitpid(child.pid, &status, 0);
    return out;
  }
};

TEST_F(JqStreaming, AnEndlessProgramEndsWithItsReader) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--jq", "range(1e9)", "-o", "raw"}, "0\n1\n2\n"},
      {{"--jq", "repeat(1)", "-o", "json"}, "1\n1\n1\n"},
      {{"--jq", "repeat(\"x\")", "-o", "yaml"}, "x\n---\n"},
  };
  for (const auto& [flags, first] : cases) {
    std::vector<std::string> args = {"alerts", "get-alerts"};
    args.insert(args.end(), flags.begin(), flags.end());
    const ReaderGone r = readThenLeave(args, first.size());
    EXPECT_EQ(r.first, first) << flags[1];
    // The write after the reader left ends the program as a closed pipe always does.
    EXPECT_EQ(r.exit_code, 128 + SIGPIPE) << flags[1];
  }
}

// A table needs every row before its first line: what it holds is bounded instead.
TEST_F(JqStreaming, AnEndlessTableEndsInAnError) {
  auto r = RunProcess(argv({"alerts", "get-alerts", "--jq", "repeat(1)"}), "",
                      {"TELVIO_CONFIG_DIR=" + dir_.Path(), "TELVIO_HOST=" + host_});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error: too many results for a table (over 256 MiB held): -o json, -o yaml and -o raw write each result "
            "as it comes\n");
}

}  // namespace
}  // namespace quarn::testing
