// Writes the agent skill bundle: its fixed texts and the module's command index.
#pragma once

#include <string>
#include <vector>

#include "tools/gen/emit_table.h"
#include "tools/gen/openapi_reader.h"

namespace telvio::gen {

/// Where the API document was taken from, as the module index reports it.
struct SourceInfo {
  std::string backend;
  std::string repository;
  std::string pinned;
  std::vector<std::string> files;
  std::string resolved;
};

struct SkillOptions {
  std::string cli_name;
  /// Environment variable that names the target host.
  std::string host_env;
  /// The module's name; also the name of its index file.
  std::string module;
  SourceInfo source;
};

/// SKILL.md, agents/openai.yaml, references/catalog.md and references/modules/<module>.md,
/// by path relative to the bundle root.
[[nodiscard]] FileSet EmitSkill(const ApiDocument& doc, const SkillOptions& options);

/// The command index alone.
[[nodiscard]] std::string ModuleIndex(const ApiDocument& doc, const SkillOptions& options);

/// A C++ source and header embedding `bundle` (paths relative to the bundle root) so the
/// executable carries it; the files come back in lexical path order.
[[nodiscard]] FileSet EmitBundleSource(const FileSet& bundle, const std::string& root, const std::string& label);

}  // namespace telvio::gen
