// The embedded cli.yaml: parsed, validated, defaulted, and bound process-wide.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quarn::config {

struct CLIInfo {
  std::string name;
  std::string short_;
  std::string config_dir;
  std::string config_dir_env;
  std::string host_env;
  std::string command_path;
};

struct AuthValidateDisplay {
  std::string username_field;
  /// Paths tried in order when username_field yields nothing; the manifest writes one path
  /// or a list of them.
  std::vector<std::string> fallback_fields;
};

struct AuthValidateAssert {
  std::string field;
  bool non_empty = false;
};

struct AuthValidate {
  std::string method;
  std::string path;
  AuthValidateDisplay display;
  std::optional<AuthValidateAssert> assert_;
};

struct AuthLogin {
  std::string type;
  std::string start_path;
  std::string token_path;
  std::string refresh_path;
};

struct AuthInfo {
  std::string default_type;
  std::string api_key_header;
  std::optional<AuthValidate> validate;
  std::optional<AuthLogin> login;
};

struct GitHubUpdate {
  std::string owner;
  std::string repo;
  std::string asset;
};

struct UpdateInfo {
  std::optional<GitHubUpdate> github;
};

struct SkillInfo {
  bool bundle = false;
};

struct WorkflowInput {
  std::string name;
  std::string flag;
  std::string type;
  std::string help;
  bool required = false;
  std::string default_;
  std::vector<std::string> enum_;
  std::string format;
  bool deprecated = false;
};

struct WorkflowStep {
  std::string id;
  std::string uses;
  std::vector<std::pair<std::string, std::string>> params;
  std::vector<std::pair<std::string, std::string>> set;
  std::vector<std::pair<std::string, std::string>> set_str;
};

struct WorkflowOutput {
  std::string from;
  std::string list_path;
  std::vector<std::string> default_columns;
  std::string response_media_type;
};

struct WorkflowCommand {
  std::string use;
  std::vector<std::string> aliases;
  std::string short_;
  std::string long_;
  std::string example;
  bool hidden = false;
  bool deprecated = false;
  std::vector<WorkflowInput> inputs;
  std::vector<WorkflowStep> steps;
  WorkflowOutput output;
};

struct WorkflowInfo {
  int64_t version = 0;
  std::vector<WorkflowCommand> commands;
};

struct Manifest {
  CLIInfo cli;
  AuthInfo auth;
  UpdateInfo update;
  SkillInfo skill;
  WorkflowInfo workflow;
};

/// Parses, validates and normalises a manifest document. Fails with the first
/// validation message, or "parse cli.yaml: ..." when the YAML does not read.
base::Result<Manifest> Load(std::string_view document);

/// Flag name derived from a workflow input name ("page_size" -> "page-size").
std::string WorkflowInputFlag(std::string_view name);

}  // namespace quarn::config
