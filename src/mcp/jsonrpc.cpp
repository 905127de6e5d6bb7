#include "mcp/jsonrpc.h"

namespace quarn::mcp {
namespace {

std::unexpected<RejectedMessage> reject(nlohmann::json id, ErrorCode code, std::string message) {
  return std::unexpected(RejectedMessage{std::move(id), RpcError{code, std::move(message)}});
}

bool validId(const nlohmann::json& id) { return id.is_string() || id.is_number() || id.is_binary(); }

}  // namespace

std::expected<Message, RejectedMessage> ReadMessage(const nlohmann::json& message) {
  if (!message.is_object()) return reject(nullptr, ErrorCode::kInvalidRequest, "a message must be a JSON object");
  const auto id = message.find("id");
  const bool has_id = id != message.end();
  nlohmann::json answer_id = has_id && validId(*id) ? *id : nlohmann::json();
  const auto version = message.find("jsonrpc");
  if (version == message.end() || *version != "2.0") {
    return reject(answer_id, ErrorCode::kInvalidRequest, "\"jsonrpc\" must be \"2.0\"");
  }
  if (has_id && !validId(*id))
    return reject(nullptr, ErrorCode::kInvalidRequest, "\"id\" must be a string or a number");

  Message out;
  const auto method = message.find("method");
  if (method == message.end()) {
    if (has_id && (message.contains("result") || message.contains("error"))) {
      out.kind = MessageKind::kResponse;
      return out;
    }
    return reject(answer_id, ErrorCode::kInvalidRequest, "a request needs a \"method\"");
  }
  if (!method->is_string()) return reject(answer_id, ErrorCode::kInvalidRequest, "\"method\" must be a string");
  out.kind = has_id ? MessageKind::kRequest : MessageKind::kNotification;
  out.method = method->get<std::string>();
  out.id = answer_id;
  out.params = nlohmann::json::object();
  if (const auto params = message.find("params"); params != message.end() && !params->is_null()) {
    if (!params->is_object()) return reject(answer_id, ErrorCode::kInvalidParams, "\"params\" must be an object");
    out.params = *params;
  }
  return out;
}

nlohmann::json ResultResponse(const nlohmann::json& id, nlohmann::json result) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

nlohmann::json ErrorResponse(const nlohmann::json& id, const RpcError& error) {
  return {
      {"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", static_cast<int>(error.code)}, {"message", error.message}}}};
}

}  // namespace quarn::mcp
