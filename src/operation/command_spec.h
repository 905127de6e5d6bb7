// Operation records: the immutable contract between a generated module and the runtime.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operation/param_location.h"

namespace quarn::operation {

/// A reduced JSON-schema node of a request body.
struct SchemaSpec {
  std::string ref;
  std::string type;
  std::map<std::string, SchemaSpec> properties;
  std::vector<std::string> required;
  std::shared_ptr<const SchemaSpec> items;
};

struct ParamSpec {
  std::string name;
  std::string flag;
  ParamLocation in = ParamLocation::kQuery;
  std::string value_type;  // "string", "bool", "int64", "float64", "[]string", ...; else string
  std::string help;
  bool required = false;
  std::string default_;
  std::vector<std::string> enum_;
  std::string format;
  bool deprecated = false;
};

struct RequestBody {
  bool required = false;
  std::string media_type;
  /// Decoded on first use: generated modules store schemas as text so start-up pays nothing.
  const SchemaSpec* (*schema)() = nullptr;
  std::string template_;
  std::string merge_path;
  /// The schema's text (schema_text.h), when the record carries it: the catalog publishes it
  /// unchanged.
  std::string_view schema_text;
};

struct PaginationHint {
  std::string strategy;
  std::string token_param;
  std::string token_field;
  std::string limit_param;
};

struct StreamingHint {
  std::string strategy;
};

struct OutputHints {
  std::string list_path;
  std::vector<std::string> default_columns;
  std::string response_media_type;
  std::optional<PaginationHint> pagination;
  std::optional<StreamingHint> streaming;
};

struct SecurityHint {
  bool public_ = false;
  std::vector<std::string> scopes;
};

struct CommandShortcut {
  std::string use;
  std::map<std::string, std::string> params;
};

struct ExampleOutputHints {
  std::string id_path;
  std::string list_path;
};

struct CommandExample {
  std::string summary;
  std::string command;
  std::string body_shape;  // JSON text embedded unchanged; empty when absent
  std::optional<ExampleOutputHints> output_hints;
  std::vector<std::string> follow_up_commands;
};

struct KnownError {
  int status = 0;
  std::string cause;
};

struct CommandSpec {
  std::string group;
  std::string use;
  std::vector<std::string> aliases;
  std::vector<CommandShortcut> shortcuts;
  std::string short_;
  std::string long_;
  std::string example;
  std::vector<CommandExample> examples;
  std::string operation_id;
  bool hidden = false;
  bool deprecated = false;
  std::string method;
  std::string path_tpl;
  std::string default_hostname;
  std::vector<ParamSpec> params;
  std::optional<RequestBody> request_body;
  OutputHints output;
  std::optional<SecurityHint> security;
  std::vector<std::string> notes;
  std::vector<std::string> prerequisites;
  std::vector<KnownError> known_errors;
};

}  // namespace quarn::operation
