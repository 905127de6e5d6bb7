#include "base/json.h"

#include "base/json/node_writer.h"
#include "base/json_node.h"

namespace quarn::base {
namespace {

template <class J>
Result<std::string> write(const J& value, JsonLayout layout, bool strict) {
  JsonWriter w(layout);
  JsonNodeWriter<BasicJsonValueNode<J>> nodes(w);
  nodes.Write(BasicJsonValueNode<J>(value));
  if (strict && !nodes.Unsupported().empty()) {
    return Fail("json: unsupported value: " + std::string(nodes.Unsupported()));
  }
  w.EndDocument();
  return w.Take();
}

}  // namespace

std::string WriteJsonIndented(const nlohmann::json& value) { return *write(value, JsonLayout::kIndented, false); }
std::string WriteJsonIndented(const nlohmann::ordered_json& value) {
  return *write(value, JsonLayout::kIndented, false);
}
std::string WriteJsonCompact(const nlohmann::json& value) { return *write(value, JsonLayout::kCompact, false); }
std::string WriteJsonCompact(const nlohmann::ordered_json& value) { return *write(value, JsonLayout::kCompact, false); }

Result<std::string> EncodeJson(const nlohmann::json& value, JsonLayout layout) { return write(value, layout, true); }
Result<std::string> EncodeJson(const nlohmann::ordered_json& value, JsonLayout layout) {
  return write(value, layout, true);
}

void WriteJsonValue(JsonWriter& w, const nlohmann::ordered_json& value) {
  JsonNodeWriter<OrderedJsonValueNode>(w).Write(OrderedJsonValueNode(value));
}

std::string QuoteJsonString(std::string_view s) {
  std::string out;
  AppendJsonString(out, s);
  return out;
}

}  // namespace quarn::base
