// A loopback server that plays the device login: a start answer and a script of poll answers.
#pragma once

#include <deque>
#include <mutex>
#include <string>

#include "support/test_server.h"

namespace quarn::auth::testing {

struct Reply {
  int status = 200;
  std::string body;
};

class DeviceServer {
 public:
  DeviceServer() {
    server_.Routes().Post("/device/start", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mu_);
      res.status = start_.status;
      res.set_content(start_.body, "application/json");
    });
    server_.Routes().Post("/device/token", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mu_);
      Reply r = polls_.size() > 1 ? polls_.front() : polls_.empty() ? Reply{500, ""} : polls_.front();
      if (polls_.size() > 1) polls_.pop_front();
      ++poll_count_;
      res.status = r.status;
      res.set_content(r.body, "application/json");
    });
    server_.Start();
  }

  /// The answer of the start endpoint.
  void SetStart(Reply r) {
    std::lock_guard lock(mu_);
    start_ = std::move(r);
  }
  /// Poll answers in order; the last one repeats.
  void SetPolls(std::deque<Reply> polls) {
    std::lock_guard lock(mu_);
    polls_ = std::move(polls);
  }
  int PollCount() {
    std::lock_guard lock(mu_);
    return poll_count_;
  }
  [[nodiscard]] std::string URL() const { return server_.URL(); }
  ::quarn::testing::TestServer& Server() { return server_; }

 private:
  ::quarn::testing::TestServer server_;
  std::mutex mu_;
  Reply start_{200, R"({"device_code":"dc-1","user_code":"ABCD-EFGH","verification_uri":"https://example.test/device",
"interval":5,"expires_in":600})"};
  std::deque<Reply> polls_;
  int poll_count_ = 0;
};

}  // namespace quarn::auth::testing
