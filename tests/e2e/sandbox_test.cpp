// build/telvio-sandbox as a newcomer meets it: started by hand, logged in to, and every example
// of the README run against it as written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace quarn::testing {
namespace {

std::string sandboxBinary() {
  return (std::filesystem::path(TelvioBinary()).parent_path() / "telvio-sandbox").string();
}

// The commands of the README's example block (the one after "Then:"), as written.
std::vector<std::string> readmeExamples() {
  std::ifstream in(std::string(TELVIO_SOURCE_DIR) + "/README.md");
  std::vector<std::string> out;
  std::string line;
  bool after_then = false, in_block = false;
  while (std::getline(in, line)) {
    if (line == "Then:") after_then = true;
    if (after_then && line.starts_with("```")) {
      if (in_block) break;
      in_block = true;
      continue;
    }
    if (in_block && line.find("build/telvio") != std::string::npos) out.push_back(line);
  }
  return out;
}

// The sandbox, started the way the README tells, and a configuration directory logged in to it.
class Sandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    child_ = SpawnPiped({sandboxBinary()});
    close(child_.in);
    // Its first line is "URL TOKEN".
    std::string first;
    char c = 0;
    while (read(child_.out, &c, 1) == 1 && c != '\n') first += c;
    std::istringstream words(first);
    words >> url_ >> token_;
    ASSERT_TRUE(url_.starts_with("http://127.0.0.1:")) << first;
    ASSERT_FALSE(token_.empty()) << first;
    // A coding agent for `skill install` to find.
    std::filesystem::create_directories(home_.Path() + "/.claude");
  }
  void TearDown() override {
    kill(child_.pid, SIGTERM);
    waitpid(child_.pid, nullptr, 0);
    close(child_.out);
    close(child_.err);
  }

  std::vector<std::string> env() const {
    return {"TELVIO_CONFIG_DIR=" + config_.Path(), "TELVIO_HOST=" + url_, "HOME=" + home_.Path()};
  }
  ProcessResult run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), TelvioBinary());
    return RunProcess(args, input, env());
  }
  ProcessResult login() { return run({"auth", "login", "--hostname", url_, "--with-token"}, token_ + "\n"); }

  PipedChild child_;
  std::string url_, token_;
  TempDir config_, home_;
};

TEST_F(Sandbox, LoginNamesTheSandboxUser) {
  auto r = login();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "✓ Authenticated as ana@example.com\n✓ Logged in to " + url_ + "\n");
}

TEST_F(Sandbox, ListsAreTablesAndAllMergesThePages) {
  ASSERT_EQ(login().exit_code, 0);
  auto table = run({"dashboard", "list-dashboards-v2"});
  ASSERT_EQ(table.exit_code, 0) << table.err;
  EXPECT_TRUE(table.out.starts_with("ID   CREATEDAT             CREATEDBY        DESCRIPTION")) << table.out;
  EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 7) << table.out;

  const std::vector<std::vector<std::string>> paged = {
      {"dashboard", "list-dashboards-v2", "--limit", "2", "--all", "--jq", ".data.dashboards | length"},
      {"gateway", "get-ingestion-keys", "--per_page", "2", "--all", "--jq", ".data.keys | length"},
      {"rules", "get-rule-history-timeline", "--id", "41", "--start", "1", "--end", "2", "--limit", "2", "--all",
       "--jq", ".data.items | length"},
  };
  for (const auto& args : paged) {
    auto r = run(args);
    ASSERT_EQ(r.exit_code, 0) << args[1] << ": " << r.err;
    EXPECT_NE(r.out, "2\n") << args[1] << ": only the first page";
    EXPECT_EQ(r.err, "") << args[1];
  }
}

TEST_F(Sandbox, EveryReadmeExampleWorksAsWritten) {
  ASSERT_EQ(login().exit_code, 0);
  const std::vector<std::string> examples = readmeExamples();
  ASSERT_GT(examples.size(), 10u);
  const std::string telvio = TelvioBinary();
  for (std::string line : examples) {
    for (size_t at = line.find("build/telvio"); at != std::string::npos; at = line.find("build/telvio", at)) {
      line.replace(at, 12, telvio);
      at += telvio.size();
    }
    auto r = RunProcess({"sh", "-c", line}, "", env());
    EXPECT_EQ(r.exit_code, 0) << line << "\n" << r.err;
    EXPECT_NE(r.out, "null") << line;
  }
}

TEST(SandboxHelp, TellsHowToUseItAndExitsZero) {
  auto r = RunProcess({sandboxBinary(), "--help"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.out.starts_with("usage: telvio-sandbox [--port N] [--token T]\n")) << r.out;
  EXPECT_NE(r.out.find("\"URL TOKEN\""), std::string::npos) << r.out;
  auto bad = RunProcess({sandboxBinary(), "--portt", "1"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_EQ(bad.out, "");
}

}  // namespace
}  // namespace quarn::testing
