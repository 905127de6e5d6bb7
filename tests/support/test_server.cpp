#include "support/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "support/tls_cert.h"

namespace quarn::testing {

std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& [k, v] : headers) {
    if (::strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  }
  return "";
}

bool RecordedRequest::HasHeader(const std::string& name) const {
  for (const auto& [k, v] : headers) {
    if (::strcasecmp(k.c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

TestServer::TestServer() : server_(std::make_unique<httplib::Server>()) { record(); }

TestServer::TestServer(const SelfSignedCert& cert)
    : server_(std::make_unique<httplib::SSLServer>(cert.Cert(), cert.Key())), tls_(true) {
  if (!server_->is_valid()) throw std::runtime_error("test server: invalid TLS setup");
  record();
}

TestServer::~TestServer() { Stop(); }

void TestServer::record() {
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
    RecordedRequest r{req.method, req.target, {}, req.body};
    for (const auto& [k, v] : req.headers) {
      // cpp-httplib adds the peer's address as pseudo headers.
      if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
      r.headers.emplace_back(k, v);
    }
    std::lock_guard lock(mu_);
    in_flight_[&req] = requests_.size();
    requests_.push_back(std::move(r));
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // The body is read only after routing; it is filled in before the response goes out.
  server_->set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
    std::lock_guard lock(mu_);
    auto it = in_flight_.find(&req);
    if (it == in_flight_.end()) return;
    requests_[it->second].body = req.body;
    in_flight_.erase(it);
  });
}

void TestServer::Start() {
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!server_->is_running()) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("test server: not running");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void TestServer::Stop() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

std::vector<RecordedRequest> TestServer::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

size_t TestServer::RequestCount() const {
  std::lock_guard lock(mu_);
  return requests_.size();
}

int UnusedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = 0;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace quarn::testing
