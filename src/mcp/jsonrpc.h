// JSON-RPC 2.0 as MCP uses it: reading one message, the standard error codes, responses.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>

namespace quarn::mcp {

/// The error codes JSON-RPC reserves for these failures.
enum class ErrorCode : int {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
};

/// A failure answered with a JSON-RPC error response.
struct RpcError {
  ErrorCode code;
  std::string message;
};

enum class MessageKind { kRequest, kNotification, kResponse };

/// A well-formed message from the client. Responses (to requests this server never sends)
/// carry no method.
struct Message {
  MessageKind kind = MessageKind::kRequest;
  std::string method;
  nlohmann::json id;      ///< null for notifications and responses
  nlohmann::json params;  ///< an object; empty when the message has none
};

/// A message refused as a whole, with the id to answer (null when none could be read).
struct RejectedMessage {
  nlohmann::json id;
  RpcError error;
};

/// Checks one parsed message: an object with "jsonrpc": "2.0", a string method, an id that is
/// a string or a number (MCP allows no null id), params that are an object when present.
/// Fails with kInvalidRequest, or kInvalidParams for params of another kind.
[[nodiscard]] std::expected<Message, RejectedMessage> ReadMessage(const nlohmann::json& message);

/// {"jsonrpc": "2.0", "id": id, "result": result}
[[nodiscard]] nlohmann::json ResultResponse(const nlohmann::json& id, nlohmann::json result);
/// {"jsonrpc": "2.0", "id": id, "error": {"code": ..., "message": ...}}
[[nodiscard]] nlohmann::json ErrorResponse(const nlohmann::json& id, const RpcError& error);

}  // namespace quarn::mcp
