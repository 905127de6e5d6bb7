#include "mcp/session.h"

#include <algorithm>

#include "base/json.h"
#include "mcp/jsonrpc.h"
#include "mcp/tools.h"

namespace quarn::mcp {
namespace {

using nlohmann::json;

std::string line(const json& message) {
  // The compact writer escapes every control character inside strings: one message, one line.
  return base::WriteJsonCompact(message);
}

}  // namespace

std::string_view NegotiateVersion(std::string_view requested) {
  const auto it = std::find(kProtocolVersions.begin(), kProtocolVersions.end(), requested);
  return it != kProtocolVersions.end() ? *it : kProtocolVersions.front();
}

std::string Session::TooLongAnswer(std::size_t limit) {
  return line(
      ErrorResponse(nullptr, {ErrorCode::kInvalidRequest, "message longer than " + std::to_string(limit) + " bytes"}));
}

std::optional<std::string> Session::HandleLine(std::string_view text) {
  if (text.find_first_not_of(" \t\r") == std::string_view::npos) return std::nullopt;
  auto message = base::ParseJson(text);
  if (!message) {
    return line(ErrorResponse(nullptr, {ErrorCode::kParseError, "parse error: the line is not one JSON value"}));
  }
  if (!message->is_array()) {
    auto answer = handle(*message);
    return answer ? std::optional(line(*answer)) : std::nullopt;
  }
  if (message->empty()) return line(ErrorResponse(nullptr, {ErrorCode::kInvalidRequest, "empty batch"}));
  json answers = json::array();
  for (const json& each : *message) {
    if (auto answer = handle(each)) answers.push_back(std::move(*answer));
  }
  return answers.empty() ? std::nullopt : std::optional(line(answers));
}

std::optional<json> Session::handle(const json& raw) {
  auto message = ReadMessage(raw);
  if (!message) return ErrorResponse(message.error().id, message.error().error);
  // Notifications (initialized, cancelled, ...) need no answer; this server sends no
  // requests, so a response answers nothing of ours.
  if (message->kind != MessageKind::kRequest) return std::nullopt;
  auto result = dispatch(*message);
  if (!result) return ErrorResponse(message->id, result.error());
  return ResultResponse(message->id, std::move(*result));
}

std::expected<json, RpcError> Session::dispatch(const Message& m) {
  if (m.method == "initialize") return initialize(m.params);
  if (m.method == "ping") return json::object();
  // Every revision this server speaks opens with the handshake; the protocol names no error
  // of its own for a request sent before it.
  if (!initialized_) {
    return std::unexpected(
        RpcError{ErrorCode::kInvalidRequest, "the server is not initialized: send initialize first"});
  }
  if (m.method == "tools/list") return tools_.List(m.params);
  if (m.method == "tools/call") return tools_.Call(m.params);
  return std::unexpected(RpcError{ErrorCode::kMethodNotFound, "method not found: " + m.method});
}

std::expected<json, RpcError> Session::initialize(const json& params) {
  const auto requested = params.find("protocolVersion");
  if (requested == params.end() || !requested->is_string()) {
    return std::unexpected(RpcError{ErrorCode::kInvalidParams, "initialize needs the client's \"protocolVersion\""});
  }
  initialized_ = true;
  return json{{"protocolVersion", NegotiateVersion(requested->get<std::string>())},
              {"capabilities", {{"tools", {{"listChanged", false}}}}},
              {"serverInfo", {{"name", info_.name}, {"version", info_.version}}},
              {"instructions", tools_.Instructions()}};
}

}  // namespace quarn::mcp
