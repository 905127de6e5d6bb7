#include "output/yaml_format.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <sstream>
#include <string>

#include "base/json.h"

namespace quarn::output {
namespace {

using nlohmann::json;

// The JSON value a YAML 1.2 reader gives for `node`: quoted scalars are strings, plain ones
// are resolved to null, booleans and numbers where they spell one.
json fromYaml(const YAML::Node& node) {
  if (node.IsSequence()) {
    json out = json::array();
    for (const auto& item : node) out.push_back(fromYaml(item));
    return out;
  }
  if (node.IsMap()) {
    json out = json::object();
    for (const auto& entry : node) out[entry.first.Scalar()] = fromYaml(entry.second);
    return out;
  }
  if (node.IsNull()) return nullptr;
  const std::string& s = node.Scalar();
  if (node.Tag() == "!") return s;
  if (s == "true" || s == "false") return s == "true";
  long long i = 0;
  unsigned long long u = 0;
  double d = 0;
  if (YAML::convert<long long>::decode(node, i)) return i;
  if (YAML::convert<unsigned long long>::decode(node, u)) return u;
  if (YAML::convert<double>::decode(node, d)) return d;
  return s;
}

TEST(RenderYAML, ReadsBackToTheSameValue) {
  const std::string body = R"({
    "strings": ["", "true", "No", "null", "~", "123", "-5", "1.5", "1e3", "0x1F", ".inf", "12:30", "2024-01-02",
                "- item", "a: b", "#x", "x #y", "&a", "*a", "!tag", "|", ">", "'q'", "\"dq\"", "%p", "@a", "`b`",
                "[x]", "{y}", " lead", "trail ", "multi\nline\n", "tab\there", "back\\slash", "caf\u00e9 \u65e5\u672c",
                "\u2028", "\u0000", "---", "...", "<<", "=", "?", "-", ":", "plain text"],
    "true": "key that reads as a bool", "123": 123, "": "empty key", "a: b": {"nested": [[], {}, null]},
    "numbers": [0, -1, 1000000, 0.1, 1e-7, 1.7e12, 12345678901234567890, 9007199254740993, -9223372036854775808],
    "flags": [true, false, null]
  })";
  std::ostringstream sink;
  ASSERT_TRUE(renderYAML(body, sink).has_value());
  const YAML::Node node = YAML::Load(sink.str());
  EXPECT_EQ(fromYaml(node), *base::ParseJson(body)) << sink.str();
}

}  // namespace
}  // namespace quarn::output
