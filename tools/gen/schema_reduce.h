// Reduces JSON-schema nodes of the API document to SchemaSpec trees, references expanded.
#pragma once

#include <yaml-cpp/yaml.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "operation/command_spec.h"

namespace telvio::gen {

/// Follows local references ("#/components/...") inside one document.
class RefResolver {
 public:
  explicit RefResolver(YAML::Node root) : root_(std::move(root)) {}

  /// The node that `node` stands for: itself, or the target of its "$ref" chain.
  /// Fails on references outside the document, unknown targets and reference loops.
  [[nodiscard]] quarn::base::Result<YAML::Node> Resolve(const YAML::Node& node) const;

  /// `schema` as a SchemaSpec: type, properties, required names and items, with every
  /// reference expanded in place and "allOf" members merged. Other keywords ("oneOf",
  /// "additionalProperties", formats, enums) carry no shape here and are dropped, so a
  /// node made only of them has no type. A reference that reaches itself is an error.
  [[nodiscard]] quarn::base::Result<quarn::operation::SchemaSpec> Reduce(const YAML::Node& schema) const;

 private:
  quarn::base::Result<YAML::Node> lookup(const std::string& ref) const;
  quarn::base::Status reduceInto(const YAML::Node& schema, quarn::operation::SchemaSpec& out,
                                 std::vector<std::string>& stack) const;

  YAML::Node root_;
};

/// The JSON type a schema node names: its "type", or the first non-"null" entry of a type list.
[[nodiscard]] std::string SchemaType(const YAML::Node& schema);

}  // namespace telvio::gen
