// Catalog records: the machine-readable description of the generated commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operation/command_spec.h"

namespace quarn::catalog {

/// Bumped whenever a reader of the catalog would have to change.
inline constexpr int kCatalogSchemaVersion = 11;
/// Compact JSON of the command's CatalogCommand, its path left null.
inline constexpr std::string_view kCatalogCommandAnnotation = "quarn.catalog.command";
/// Comma-separated capability names, kept on the root.
inline constexpr std::string_view kCatalogCapabilitiesAnnotation = "quarn.catalog.capabilities";

struct CatalogCLI {
  std::string name;
  std::string version;
  std::vector<std::string> capabilities;
};

struct CatalogOutputFormats {
  std::string default_format;
  std::vector<std::string> formats;
  /// The root's flag that filters a response with a jq program; empty when it has none.
  std::string filter_flag;
};

struct CatalogHTTP {
  std::string method;
  std::string path_template;
  std::string default_hostname;
};

struct CatalogWorkflowStep {
  std::string id;
  std::string operation_id;
  CatalogHTTP http;
};

struct CatalogWorkflow {
  std::string dsl;
  std::string output_from;
  std::vector<CatalogWorkflowStep> steps;
};

struct CatalogAuth {
  bool required = false;
  std::vector<std::string> scopes;
};

struct CatalogBody {
  bool required = false;
  std::string media_type;
  /// The body shape as compact JSON (SchemaJson), empty when absent. Kept as text: the catalog
  /// only passes it on, and a tree would cost an allocation per node on every read.
  std::string schema;
  std::string template_;
  std::string merge_path;
};

struct CatalogFlag {
  std::string name;
  std::string flag;
  std::string location;
  std::string type;
  bool required = false;
  std::string default_;
  std::vector<std::string> enum_;
  std::string format;
  std::vector<std::string> input_modes;
  bool deprecated = false;
  std::string help;
};

struct CatalogPagination {
  std::string strategy;
  std::string token_param;
  std::string token_field;
  std::string limit_param;
};

struct CatalogStreaming {
  std::string strategy;
};

struct CatalogOutput {
  std::string list_path;
  std::vector<std::string> default_columns;
  std::string response_media_type;
  std::optional<CatalogPagination> pagination;
  std::optional<CatalogStreaming> streaming;
};

/// One generated command. Shortcuts, examples and known errors reuse the operation records'
/// own types.
struct CatalogCommand {
  std::string kind;
  std::vector<std::string> path;
  std::string service;
  std::string group;
  std::string use;
  std::vector<std::string> aliases;
  std::vector<operation::CommandShortcut> shortcuts;
  std::string summary;
  std::string description;
  std::string example;
  std::vector<operation::CommandExample> examples;
  std::string operation_id;
  CatalogHTTP http;
  std::optional<CatalogWorkflow> workflow;
  CatalogAuth auth;
  std::optional<CatalogBody> body;
  std::vector<CatalogFlag> flags;
  CatalogOutput output;
  bool hidden = false;
  bool deprecated = false;
  std::vector<std::string> notes;
  std::vector<std::string> prerequisites;
  std::vector<operation::KnownError> known_errors;
};

struct Catalog {
  int catalog_schema_version = kCatalogSchemaVersion;
  CatalogCLI cli;
  CatalogOutputFormats output;
  std::vector<CatalogCommand> commands;
};

}  // namespace quarn::catalog
