// Credentials (token, API key, basic) and secret body values never show: not in a --debug
// trace (headers, JSON and text bodies of any size, query strings, Location headers), a dry run
// or an error message, and not in the argument list of the running process when they come in
// through standard input or a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::testing {
namespace {

struct Credential {
  const char* type;
  std::string hosts_entry;
  std::vector<std::string> secrets;  // the stored secret and any form of it on the wire
  std::string header;                // where it travels
};

const Credential kCredentials[] = {
    {"bearer", "  auth_type: bearer\n  oauth_token: tok-Zq8-bearer\n  oauth_refresh_token: ref-Zq8-bearer\n",
     {"tok-Zq8-bearer", "ref-Zq8-bearer"}, "Authorization"},
    {"apikey", "  auth_type: apikey\n  api_key: key-Zq8-apikey\n  api_key_header: X-Tenant-Key\n", {"key-Zq8-apikey"},
     "X-Tenant-Key"},
    {"basic", "  auth_type: basic\n  basic_user: ada\n  basic_password: pw-Zq8-basic\n",
     {"pw-Zq8-basic", "YWRhOnB3LVpxOC1iYXNpYw=="}, "Authorization"},
};

// A secret of a request body.
constexpr const char* kBodyPassword = "pw-Zq8-body";

// The argument lists of this process's running children, NULs shown as blanks.
std::vector<std::string> childCommandLines() {
  std::vector<std::string> lines;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(text.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    if (!(fields >> state >> parent) || parent != ::getpid()) continue;
    std::ifstream cmdline(entry.path() / "cmdline");
    std::string args((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    for (char& c : args) c = c == '\0' ? ' ' : c;
    lines.push_back(args);
  }
  return lines;
}

class Secrets : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& r = server_.Routes();
    // The server echoes the credential back in every place a trace shows.
    r.Get("/api/v1/alerts", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "session=" + secret());
      res.set_content(R"({"data":[{"token":")" + secret() + R"(","nested":{"password":")" + secret() +
                          R"("}}],"api_key":")" + secret() + R"("})",
                      "application/json");
    });
    r.Get("/api/v1/channels/big-json", [this](const httplib::Request&, httplib::Response& res) {
      std::string body = R"({"items":[)";
      for (int i = 0; i < 20000; ++i) body += (i > 0 ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + "}";
      res.set_content(body + R"(],"client_secret":")" + secret() + R"("})", "application/json");
    });
    r.Get("/api/v1/channels/text", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("token=" + secret() + "&password=" + secret() + "\n", "text/plain");
    });
    r.Get("/api/v1/channels/big-text", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(100000, 'x') + "\npassword=" + secret() + "\n", "text/plain");
    });
    r.Get("/api/v1/channels/moved", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/api/v1/channels/landed?token=" + secret() + "&page=2");
    });
    r.Get("/api/v1/channels/landed", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{}", "application/json");
    });
    r.Get("/api/v1/channels/denied", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 401;
      res.set_content(R"({"message":"expired","token":")" + secret() + R"("})", "application/json");
    });
    // A hostile or careless server repeats every stored secret under names that say nothing.
    r.Get("/api/v1/channels/echoed", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 401;
      std::string all;
      for (const auto& s : current_->secrets) all += " [" + s + "]";
      res.set_header("X-Echo", all);
      res.set_content(R"({"message":"not accepted:)" + all + R"(","detail":")" + secret() + R"("})",
                      "application/json");
    });
    // Requests during which the program is still running: its argument list is read then.
    const auto watched = [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mu_);
      for (auto& line : childCommandLines()) command_lines_.push_back(std::move(line));
      res.set_content(R"({"status":"success"})", "application/json");
    };
    r.Get("/api/v2/users/me", watched);
    r.Post("/api/v2/users", watched);
    server_.Start();
  }

  std::string secret() const { return current_->secrets.front(); }

  ProcessResult run(std::vector<std::string> args, const std::string& input = "") {
    WriteFile(dir_.Join("hosts.yml"), server_.URL() + ":\n" + current_->hosts_entry);
    args.insert(args.begin(), TelvioBinary());
    return RunProcess(args, input, {"TELVIO_CONFIG_DIR=" + dir_.Path(), "TELVIO_HOST=" + server_.URL()});
  }

  // Fails the test for every secret of the current credential, or the body's, found in `text`.
  void expectNoSecret(const std::string& text, const std::string& what) const {
    std::vector<std::string> all = current_->secrets;
    all.emplace_back(kBodyPassword);
    for (const std::string& s : all) {
      EXPECT_EQ(text.find(s), std::string::npos) << current_->type << ": " << what << " shows " << s << ":\n" << text;
    }
  }

  TempDir dir_;
  TempDir files_;
  TestServer server_;
  const Credential* current_ = &kCredentials[0];
  std::mutex mu_;
  std::vector<std::string> command_lines_;
};

TEST_F(Secrets, TheDebugTraceMasksEveryPlaceACredentialTravels) {
  const std::vector<std::vector<std::string>> commands = {
      {"alerts", "get-alerts", "-o", "json"},
      {"channels", "get-channel-by-id", "--id", "big-json", "-o", "raw"},
      {"channels", "get-channel-by-id", "--id", "text", "-o", "raw"},
      {"channels", "get-channel-by-id", "--id", "big-text", "-o", "raw"},
      {"channels", "get-channel-by-id", "--id", "moved"},
      {"channels", "get-channel-by-id", "--id", "denied"},
  };
  for (const Credential& c : kCredentials) {
    current_ = &c;
    for (std::vector<std::string> args : commands) {
      const std::string name = args[2] == "--id" ? args[3] : args[1];
      args.push_back("--debug");
      auto r = run(args);
      EXPECT_EQ(r.exit_code, name == "denied" ? 3 : 0) << c.type << " " << name << ": " << r.err;
      EXPECT_NE(r.err.find("> " + c.header + ": ***\n"), std::string::npos) << c.type << " " << name << ":\n" << r.err;
      expectNoSecret(r.err, name + " trace");
    }
    // The redirect's target keeps its other query values in view.
    auto moved = run({"channels", "get-channel-by-id", "--id", "moved", "--debug"});
    EXPECT_NE(moved.err.find("< Location: /api/v1/channels/landed?token=***&page=2\n"), std::string::npos) << moved.err;
    EXPECT_NE(moved.err.find("> GET " + server_.URL() + "/api/v1/channels/landed?token=***&page=2\n"),
              std::string::npos)
        << moved.err;
  }
}

TEST_F(Secrets, ErrorMessagesMaskWhatTheServerEchoes) {
  for (const Credential& c : kCredentials) {
    current_ = &c;
    for (const char* format : {"table", "json"}) {
      auto r = run({"channels", "get-channel-by-id", "--id", "denied", "-o", format});
      EXPECT_EQ(r.exit_code, 3) << c.type;
      expectNoSecret(r.err, std::string("error message as ") + format);
      EXPECT_NE(r.err.find("expired"), std::string::npos) << r.err;
    }
  }
  auto plain = run({"channels", "get-channel-by-id", "--id", "denied"});
  EXPECT_EQ(plain.err, "Error: GET " + server_.URL() +
                           "/api/v1/channels/denied: HTTP 401: {\"message\":\"expired\",\"token\":\"***\"}\n");
}

TEST_F(Secrets, StoredSecretsEchoedUnderAnyNameAreMaskedWhereverServerTextShows) {
  for (const Credential& c : kCredentials) {
    current_ = &c;
    for (const auto& extra : std::vector<std::vector<std::string>>{{}, {"-o", "json"}, {"--debug"}}) {
      std::vector<std::string> args = {"channels", "get-channel-by-id", "--id", "echoed"};
      args.insert(args.end(), extra.begin(), extra.end());
      auto r = run(args);
      const std::string what = std::string(c.type) + (extra.empty() ? "" : " " + extra[0]);
      EXPECT_EQ(r.exit_code, 3) << what << ": " << r.err;
      EXPECT_NE(r.err.find("not accepted: [***]"), std::string::npos) << what << ": " << r.err;
      expectNoSecret(r.out + r.err, what);
    }
  }
}

TEST_F(Secrets, ADryRunShowsNoCredentialOrSecretBodyValue) {
  const std::string body = R"({"email":"ada@example.com","password":")" + std::string(kBodyPassword) + R"("})";
  WriteFile(files_.Join("user.json"), body);
  for (const Credential& c : kCredentials) {
    current_ = &c;
    const std::pair<std::vector<std::string>, std::string> runs[] = {
        {{"users", "create-user", "-f", files_.Join("user.json"), "--dry-run"}, ""},
        {{"users", "create-user", "-f", "-", "--dry-run"}, body},
        {{"users", "create-user", "--set", "email=ada@example.com", "--set-str", std::string("password=") + kBodyPassword,
          "--dry-run"},
         ""},
    };
    for (const auto& [args, input] : runs) {
      auto r = run(args, input);
      EXPECT_EQ(r.exit_code, 0) << c.type << ": " << r.err;
      EXPECT_NE(r.out.find("\"password\": \"***\""), std::string::npos) << r.out;
      expectNoSecret(r.out + r.err, "dry run");
    }
  }
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(Secrets, SecretsReadFromInputOrFilesStayOutOfTheArgumentList) {
  const std::string body = R"({"email":"ada@example.com","password":")" + std::string(kBodyPassword) + R"("})";
  WriteFile(files_.Join("user.json"), body);
  struct Case {
    const Credential* credential;
    std::vector<std::string> args;
    std::string input;
  };
  const std::string host = server_.URL();
  const Case cases[] = {
      {&kCredentials[0], {"auth", "login", "--hostname", host, "--with-token"}, "tok-Zq8-bearer\n"},
      {&kCredentials[1], {"auth", "login", "--hostname", host, "--auth-type", "apikey"}, "key-Zq8-apikey\nX-Tenant-Key\n"},
      {&kCredentials[2], {"auth", "login", "--hostname", host, "--auth-type", "basic"}, "ada\npw-Zq8-basic\n"},
      {&kCredentials[0], {"users", "create-user", "-f", "-", "--debug"}, body},
      {&kCredentials[1], {"users", "create-user", "-f", files_.Join("user.json"), "--debug"}, ""},
  };
  for (const Case& c : cases) {
    current_ = c.credential;
    {
      std::lock_guard lock(mu_);
      command_lines_.clear();
    }
    auto r = run(c.args, c.input);
    EXPECT_EQ(r.exit_code, 0) << c.args[1] << ": " << r.err;
    expectNoSecret(r.err, c.args[1] + " " + c.args[2] + " standard error");
    std::lock_guard lock(mu_);
    bool seen = false;
    for (const std::string& line : command_lines_) {
      seen = seen || line.find(" " + c.args[1] + " " + c.args[2]) != std::string::npos;
      expectNoSecret(line, "argument list");
    }
    EXPECT_TRUE(seen) << c.args[1] << " " << c.args[2] << ": the running program was not found";
  }
}

}  // namespace
}  // namespace quarn::testing
