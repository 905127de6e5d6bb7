#include "tools/gen/emit_skill.h"

#include <fmt/format.h>

namespace telvio::gen {
namespace {

std::string code(std::string_view s) { return fmt::format("`{}`", s); }

std::string joinCode(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += code(items[i]);
  }
  return out;
}

// The part of a help text before its parenthesised list: the description or the name.
std::string flagText(const quarn::operation::ParamSpec& p) {
  size_t open = p.help.rfind(" (");
  return open == std::string::npos ? p.help : p.help.substr(0, open);
}

std::string skillMD(const SkillOptions& o) {
  const std::string& n = o.cli_name;
  return fmt::format(R"md(---
name: {0}
description: >
  Use when operating the {0} CLI. Discovers commands, inspects parameters, checks auth
  state and executes API operations safely.
---

# {0} CLI

Use this skill when a user asks to operate the {0} CLI, inspect its API commands, or find the right generated command for an API task.

## Workflow

1. Search for candidates with `{0} search "<intent>" --json`, adding `--limit <n>` when needed. Search only discovers candidates.
2. Inspect the exact command with `{0} commands show <path...> --json` before executing an unfamiliar command.
3. If the command detail has `auth.required=true`, run `{0} auth status --hostname <host>` first. Use `http.default_hostname` when present, unless the user gives `--hostname` or `${1}`.
4. Execute only once flags, body, auth, HTTP path and output hints are clear from `commands show`.

## General Commands

- `{0} commands --json`: the full command catalog.
- `{0} commands --include-hidden --json`: the catalog including hidden commands.
- `{0} commands show <path...> --json`: the source of truth for one command.
- `{0} commands schema --json`: the catalog schema version, for parser compatibility.
- `{0} search "<intent>" --json`: ranked candidate commands.

## Maintenance Commands

- `{0} --version` or `{0} -v`: prints the build version.

## References

- `references/catalog.md`: the discovery protocol and what the catalog fields mean.
- `references/modules/{2}.md`: the command index of the `{2}` module.

## Rules

- Do not guess flags or body shapes from command names.
- Do not execute straight from search results; confirm with `commands show` first.
- Prefer `-o json` unless the user wants human-readable output.
- Build JSON bodies with `--file`, `--set` or `--set-str`, as the body requirements say.
- For sensitive flags prefer the safe modes listed in `flags[].input_modes`: `--<flag>-env`, `--<flag>-file` or `--<flag>-stdin`.
)md",
                     n, o.host_env, o.module);
}

std::string openaiYAML(const SkillOptions& o) {
  return fmt::format(
      "interface:\n"
      "  display_name: \"{0} CLI\"\n"
      "  short_description: \"Use the {0} generated CLI\"\n"
      "  default_prompt: \"Use ${0} to find and run the right {0} command.\"\n",
      o.cli_name);
}

std::string catalogMD(const SkillOptions& o) {
  return fmt::format(R"md(# Catalog Protocol

The runtime catalog is the source of truth; the generated references are a fast index.

## Search

- Run `{0} search "<intent>" --json` to rank commands by intent; use `--limit <n>` to see more or fewer.
- Results are candidates only: confirm one with `commands show` before running it.

## Full Catalog

- Run `{0} commands --json` for every generated command.
- Add `--include-hidden` only when hidden commands matter.

Key fields of a catalog entry:

- `path`: the words to pass to `commands show`, or to run after the CLI name.
- `shortcuts`: root-level commands that run this operation with preset flags.
- `http`: the method and path template.
- `http.default_hostname`: the host used after an explicit `--hostname` and `${1}`, and before the single-host fallback from `hosts.yml`.
- `flags`: location, type, required state, defaults, enum values, format, input modes and help of each flag.
- `body`: whether a body is required, and its media type.
- `auth`: whether a credential is required, and which scopes.
- `examples`: example command lines.
- `output`: list path, default columns, response media type, pagination and streaming.
- `notes`, `prerequisites`, `known_errors`: context supplied by an overlay, not inferred from the API document.

## Command Detail

Run `{0} commands show <path...> --json` before executing an unfamiliar command. It is the source of truth for flags, body, auth, HTTP path and output hints.

## Schema

Run `{0} commands schema --json` to read the catalog schema version before parsing the catalog with durable tooling.

## Sensitive Flags

When a flag has `input_modes`, prefer the safe modes:

- `flag`: the direct `--<flag>` value, for compatibility or values that are not secret.
- `env`: `--<flag>-env NAME` reads the value from the environment variable NAME.
- `file`: `--<flag>-file path` reads the value from a file.
- `stdin`: `--<flag>-stdin` reads the value from standard input.
- Use only one input mode for one flag.

## Request Bodies

- `--file path` reads the body from a file; `--file -` reads it from standard input.
- `--set key.path=value` sets one field, inferring booleans, null, integers and floats.
- `--set-str key.path=value` sets one field as a string, whatever it looks like.

## Output

Use `-o json` for machine-readable output. The other formats are `table`, `yaml` and `raw`.

- Keep large responses small with `--jq '<program>'`: the jq program runs on the response before it is formatted (also on the pages merged by `--all` and on the final body of `--wait`), for example `--jq '.data | length'` or `--jq '.data[] | {{id, name}}'`.
- With `--jq`, `-o json` prints each result as its own document, `-o raw` prints one result a line with strings unquoted, and `-o table` makes a row of each object.
- `--jq` cannot be combined with `--dry-run`; the catalog names the flag in `output.filter_flag`.

## Auth

- When a command has `auth.required=true`, run `{0} auth status --hostname <host>` first.
- Use `http.default_hostname` unless the user gives `--hostname` or `${1}`.
- If no matching host is logged in, stop and ask the user to authenticate.
)md",
                     o.cli_name, o.host_env);
}

void commandSection(std::string& out, const quarn::operation::CommandSpec& s, const std::string& cli) {
  out += fmt::format("### `{} {} {}`\n\n", cli, s.group, s.use);
  out += "- Summary: " + s.short_ + "\n";
  out += "- HTTP: " + code(s.method + " " + s.path_tpl) + "\n";
  out += "- Auth: required";
  if (s.security && !s.security->scopes.empty()) out += "; scopes: " + joinCode(s.security->scopes);
  out += "\n";
  if (!s.request_body) {
    out += "- Body: none\n";
  } else {
    out += fmt::format("- Body: {}; media type {}\n", s.request_body->required ? "required" : "optional",
                       code(s.request_body->media_type));
  }
  if (s.params.empty()) {
    out += "- Flags: none\n";
  } else {
    out += "- Flags:\n";
    for (const auto& p : s.params) {
      std::vector<std::string> attrs = {std::string(quarn::operation::ParamLocationName(p.in))};
      if (p.required) attrs.push_back("required");
      if (!p.default_.empty()) attrs.push_back("default " + code(p.default_));
      if (!p.format.empty()) attrs.push_back(p.format);
      if (!p.enum_.empty()) {
        std::string values;
        for (size_t i = 0; i < p.enum_.size(); ++i) values += (i > 0 ? "|" : "") + p.enum_[i];
        attrs.push_back("one of: " + values);
      }
      out += fmt::format("  - {} ({}): {}\n", code("--" + p.flag), fmt::join(attrs, ", "), flagText(p));
    }
  }
  const auto& o = s.output;
  std::vector<std::string> parts;
  if (!o.list_path.empty()) parts.push_back("list path " + code(o.list_path));
  if (!o.default_columns.empty()) parts.push_back("columns " + joinCode(o.default_columns));
  if (!o.response_media_type.empty()) parts.push_back("response media " + code(o.response_media_type));
  if (o.pagination) parts.push_back("pagination " + code(o.pagination->strategy));
  if (!parts.empty()) out += fmt::format("- Output: {}\n", fmt::join(parts, "; "));
  out += "\n";
}

}  // namespace

std::string ModuleIndex(const ApiDocument& doc, const SkillOptions& o) {
  std::string out = fmt::format("# Module `{}`\n\n## Source\n\n", o.module);
  out += "- Backend: " + code(o.source.backend) + "\n";
  out += "- Default hostname: " + code(doc.default_hostname) + "\n";
  out += "- Repository: " + code(o.source.repository) + "\n";
  out += "- Pinned tag: " + code(o.source.pinned) + "\n";
  out += "- Files: " + joinCode(o.source.files) + "\n";
  out += "- Resolved SHA: " + code(o.source.resolved) + "\n\n";
  std::string group;
  for (const auto& op : doc.operations) {
    if (op.spec.group != group) {
      group = op.spec.group;
      out += "## " + group + "\n\n";
    }
    commandSection(out, op.spec, o.cli_name);
  }
  return out;
}

FileSet EmitSkill(const ApiDocument& doc, const SkillOptions& o) {
  FileSet files;
  files["SKILL.md"] = skillMD(o);
  files["agents/openai.yaml"] = openaiYAML(o);
  files["references/catalog.md"] = catalogMD(o);
  files["references/modules/" + o.module + ".md"] = ModuleIndex(doc, o);
  return files;
}

FileSet EmitBundleSource(const FileSet& bundle, const std::string& root, const std::string& label) {
  // Literals stay well under the length compilers must accept; long files are joined on first use.
  constexpr size_t kChunk = 16 * 1024;
  const std::string head = "// Generated by telvio_gen from " + label + "; do not edit.\n";
  FileSet out;
  out["skill_bundle.h"] = head +
                          "// The agent skill bundle compiled into the executable.\n"
                          "#pragma once\n\n#include <string>\n#include <string_view>\n#include <vector>\n\n"
                          "namespace telvio::generated {\n\n"
                          "/// Name of the bundle's root directory.\n"
                          "inline constexpr std::string_view kSkillBundleRoot = " +
                          CppString(root) +
                          ";\n\n"
                          "struct SkillFile {\n"
                          "  std::string path;  ///< relative to the bundle root, \"/\"-separated\n"
                          "  std::string content;\n"
                          "};\n\n"
                          "/// The bundle's files in lexical path order; built on the first call.\n"
                          "const std::vector<SkillFile>& SkillBundle();\n\n"
                          "}  // namespace telvio::generated\n";
  std::string src = head + "#include \"generated/telvio/skill_bundle.h\"\n\n#include <string_view>\n\n" +
                    "namespace telvio::generated {\nnamespace {\n\n";
  std::string entries;
  size_t n = 0;
  for (const auto& [path, content] : bundle) {  // FileSet is ordered by path
    ++n;
    src += fmt::format("constexpr std::string_view kFile{}[] = {{\n", n);
    for (size_t pos = 0; pos < content.size(); pos += kChunk) {
      std::string piece = content.substr(pos, kChunk);
      std::string delim = "md";
      while (piece.find(")" + delim + "\"") != std::string::npos) delim += "_";
      src += fmt::format("    R\"{0}({1}){0}\",\n", delim, piece);
    }
    src += "};\n\n";
    entries += fmt::format("    files.push_back({{{}, join(kFile{})}});\n", CppString(path), n);
  }
  src +=
      "template <size_t N>\nstd::string join(const std::string_view (&pieces)[N]) {\n"
      "  std::string out;\n  for (std::string_view p : pieces) out += p;\n  return out;\n}\n\n"
      "}  // namespace\n\n"
      "const std::vector<SkillFile>& SkillBundle() {\n"
      "  static const std::vector<SkillFile> bundle = [] {\n"
      "    std::vector<SkillFile> files;\n" +
      entries + "    return files;\n  }();\n  return bundle;\n}\n\n}  // namespace telvio::generated\n";
  out["skill_bundle.cpp"] = src;
  return out;
}

}  // namespace telvio::gen
