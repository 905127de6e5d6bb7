#include "tools/gen/generate.h"

#include <yaml-cpp/yaml.h>

#include <cctype>
#include <filesystem>

#include "tools/gen/emit_skill.h"
#include "tools/gen/openapi_reader.h"

namespace telvio::gen {
namespace {

using quarn::base::Error;
using quarn::base::Fail;
using quarn::base::Result;

constexpr const char* kModule = "telvio";

std::string under(const Paths& p, const std::string& rel) {
  std::filesystem::path path(rel);
  return path.is_absolute() ? rel : (std::filesystem::path(p.root) / path).string();
}

Result<YAML::Node> load(const std::string& path) {
  try {
    return YAML::LoadFile(path);
  } catch (const YAML::Exception& e) {
    return Fail("read " + path + ": " + e.what());
  }
}

std::string text(const YAML::Node& map, const char* key) {
  const YAML::Node v = map.IsMap() ? map[key] : YAML::Node();
  return v && v.IsScalar() ? v.as<std::string>() : std::string();
}

Result<SourceInfo> readSource(const std::string& path) {
  auto node = load(path);
  if (!node) return std::unexpected(node.error());
  SourceInfo s;
  s.backend = text(*node, "backend");
  s.repository = text(*node, "repository");
  s.pinned = text(*node, "pinned");
  s.resolved = text(*node, "resolved");
  if (const YAML::Node files = (*node)["files"]; files && files.IsSequence()) {
    for (const auto& f : files) s.files.push_back(f.as<std::string>());
  }
  if (s.backend.empty() || s.pinned.empty()) return Fail("read " + path + ": backend and pinned are required");
  return s;
}

// The manifest's CLI name and host variable, defaulted as the runtime defaults them.
Result<SkillOptions> readManifest(const std::string& path) {
  auto node = load(path);
  if (!node) return std::unexpected(node.error());
  SkillOptions o;
  const YAML::Node cli = (*node)["cli"];
  o.cli_name = text(cli, "name");
  if (o.cli_name.empty()) return Fail("read " + path + ": cli.name is required");
  o.host_env = text(cli, "host_env");
  if (o.host_env.empty()) {
    for (char c : o.cli_name) o.host_env += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    o.host_env += "_HOST";
  }
  o.module = kModule;
  return o;
}

}  // namespace

std::string OutputDir(const Paths& paths) {
  return under(paths, paths.out.empty() ? std::string("src/generated/telvio") : paths.out);
}

bool IsGeneratedPath(const std::string& rel) {
  if (rel.starts_with("skill/")) return true;
  return rel.starts_with("table") || rel.starts_with("skill_bundle.");
}

Result<FileSet> Generate(const Paths& paths) {
  auto doc = ReadOpenAPIFile(under(paths, paths.spec));
  if (!doc) return std::unexpected(doc.error());
  auto options = readManifest(under(paths, paths.manifest));
  if (!options) return std::unexpected(options.error());
  auto source = readSource(under(paths, paths.source));
  if (!source) return std::unexpected(source.error());
  options->source = std::move(*source);

  auto table = EmitTable(*doc, TableOptions{.source_label = paths.spec});
  if (!table) return std::unexpected(table.error());
  FileSet out = std::move(*table);
  FileSet bundle = EmitSkill(*doc, *options);
  for (auto& [rel, content] : EmitBundleSource(bundle, options->module, paths.spec)) out[rel] = std::move(content);
  for (auto& [rel, content] : bundle) out["skill/" + rel] = std::move(content);
  return out;
}

}  // namespace telvio::gen
