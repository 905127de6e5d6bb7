// One MCP session: answers each message the client sends (lifecycle, ping, tools).
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quarn::mcp {

class Tools;
struct Message;
struct RpcError;

/// The protocol revisions this server speaks, newest first.
inline constexpr std::array<std::string_view, 4> kProtocolVersions = {"2025-11-25", "2025-06-18", "2025-03-26",
                                                                      "2024-11-05"};

/// The revision to answer an initialize with: the client's when this server speaks it, else
/// the newest (the client then decides whether it can go on).
[[nodiscard]] std::string_view NegotiateVersion(std::string_view requested);

struct ServerInfo {
  std::string name;
  std::string version;
};

class Session {
 public:
  Session(ServerInfo info, Tools& tools) : info_(std::move(info)), tools_(tools) {}

  /// The answer to one line of input, itself one line without a line feed; nullopt when
  /// there is nothing to answer (notifications, responses, a batch of them). A batch (an
  /// array of messages) is answered with an array of answers. Until an initialize has been
  /// answered, requests other than initialize and ping fail with kInvalidRequest.
  [[nodiscard]] std::optional<std::string> HandleLine(std::string_view line);

  /// The answer to a line longer than the transport reads.
  [[nodiscard]] static std::string TooLongAnswer(std::size_t limit);

 private:
  std::optional<nlohmann::json> handle(const nlohmann::json& message);
  std::expected<nlohmann::json, RpcError> dispatch(const Message& message);
  std::expected<nlohmann::json, RpcError> initialize(const nlohmann::json& params);

  ServerInfo info_;
  Tools& tools_;
  bool initialized_ = false;
};

}  // namespace quarn::mcp
