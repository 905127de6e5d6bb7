// In-process loopback HTTP(S) servers on 127.0.0.1 that record what they receive.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <httplib.h>

namespace quarn::testing {

class SelfSignedCert;

/// One request as the server received it.
struct RecordedRequest {
  std::string method;
  std::string target;  ///< path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  /// The first value of header `name` (any case), "" when absent.
  [[nodiscard]] std::string Header(const std::string& name) const;
  /// Whether header `name` (any case) was sent.
  [[nodiscard]] bool HasHeader(const std::string& name) const;
};

/// A cpp-httplib server on 127.0.0.1 and a free port, served from a background thread.
/// Add routes through Routes() before Start(); every request is recorded (its body once
/// the handler has read it) before the response is sent. Stopped on destruction.
///
///   TestServer server;
///   server.Routes().Get("/x", [](const httplib::Request&, httplib::Response& res) {
///     res.set_content("{}", "application/json");
///   });
///   server.Start();
///   ... Send(ctx, {.host = server.Host(), .method = "GET", .target = "/x", .options = opts}) ...
///   (use server.URL() for http://)
class TestServer {
 public:
  /// A plain HTTP server.
  TestServer();
  /// An HTTPS server presenting `cert`, which must outlive the server.
  explicit TestServer(const SelfSignedCert& cert);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  httplib::Server& Routes() { return *server_; }
  /// Binds, starts serving and waits until the server accepts connections.
  void Start();
  void Stop();

  [[nodiscard]] int Port() const { return port_; }
  /// "127.0.0.1:<port>".
  [[nodiscard]] std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  /// "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
  [[nodiscard]] std::string URL() const { return (tls_ ? "https://" : "http://") + Host(); }

  /// Every request received so far, in order.
  [[nodiscard]] std::vector<RecordedRequest> Requests() const;
  [[nodiscard]] size_t RequestCount() const;

 private:
  void record();
  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mu_;
  std::vector<RecordedRequest> requests_;
  std::map<const httplib::Request*, size_t> in_flight_;
};

/// A port on 127.0.0.1 where nothing listens (bound, then released).
int UnusedPort();

}  // namespace quarn::testing
