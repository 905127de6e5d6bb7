// A loopback TCP server answering every connection with fixed bytes, for malformed or unusual responses.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace quarn::testing {

/// Listens on 127.0.0.1 and a free port; for each connection it reads the request head,
/// writes `response` exactly as given and closes, or with kStall keeps the connection open and
/// silent until the server stops. Stopped on destruction.
class RawServer {
 public:
  enum class AfterResponse { kClose, kStall };
  explicit RawServer(std::string response, AfterResponse after = AfterResponse::kClose);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  /// "http://127.0.0.1:<port>".
  [[nodiscard]] std::string URL() const { return "http://127.0.0.1:" + std::to_string(port_); }
  /// Connections served so far.
  [[nodiscard]] int Connections() const { return connections_; }

 private:
  void serve();
  std::string response_;
  AfterResponse after_;
  std::vector<int> stalled_;  // connections held open, closed on destruction
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace quarn::testing
