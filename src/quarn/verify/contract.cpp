#include "quarn/verify/contract.h"

#include "base/json.h"
#include "base/text.h"
#include "catalog/catalog_build.h"
#include "catalog/catalog_json.h"
#include "quarn/version.h"
#include "request/request_body.h"

namespace quarn::verify {
namespace {

base::Status fail(std::string message) { return base::Fail(std::move(message)); }

// The flags a required body needs: --set and --set-str only build JSON bodies, and a
// multipart form is filled from its own parameter flags.
std::vector<std::string> requiredBodyFlags(const catalog::CatalogBody& body) {
  if (request::supportsJSONBodyBuilder(body.media_type)) return {"file", "set", "set-str"};
  if (normalizedMediaType(body.media_type) == "multipart/form-data") return {};
  return {"file"};
}

}  // namespace

const cli::Command* findCommand(const cli::Command& cmd, const std::vector<std::string>& words) {
  const cli::Command* at = &cmd;
  for (const std::string& word : words) {
    const cli::Command* next = nullptr;
    // Insertion order: the framework's name order is a stable sort, so the first child of a
    // name is the same either way.
    for (const auto& child : at->Commands()) {
      if (child->Name() == word) {
        next = child.get();
        break;
      }
    }
    if (next == nullptr) return nullptr;
    at = next;
  }
  return at;
}

std::string normalizedMediaType(std::string_view media_type) {
  const std::string lower = base::ToLower(base::TrimSpace(media_type));
  return std::string(base::TrimSpace(std::string_view(lower).substr(0, lower.find(';'))));
}

base::Status verifyRootHelp(const cli::Command* root, const std::string& cli_name) {
  if (root == nullptr) return fail("root command is nil");
  if (root->use != cli_name) return fail("root use = " + base::Quote(root->use) + ", want " + base::Quote(cli_name));
  if (root->FindChild("commands") == nullptr) return fail("missing commands command");
  if (root->FindChild("search") == nullptr) return fail("missing search command");
  for (const char* text : {"commands --json", "commands show", "search"}) {
    if (root->long_.find(text) == std::string::npos) return fail("root help missing " + base::Quote(text));
  }
  if (root->UsageText().empty()) return fail("root usage is empty");
  return {};
}

base::Status verifyCommandsSchema(const cli::Command& root, const catalog::Catalog& catalog) {
  if (findCommand(root, {"commands", "schema"}) == nullptr) return fail("missing commands schema command");
  if (catalog.catalog_schema_version != catalog::kCatalogSchemaVersion) {
    return fail("catalog schema = " + std::to_string(catalog.catalog_schema_version) + ", want " +
                std::to_string(catalog::kCatalogSchemaVersion));
  }
  return {};
}

base::Status verifyCommandsJSON(const catalog::Catalog& catalog) {
  auto parsed = base::ParseJson(catalog::CatalogJson(catalog, base::JsonLayout::kIndented));
  if (!parsed) return base::Fail(base::Error::Prefix("catalog JSON does not read back", parsed.error()));
  return {};
}

base::Status verifyCatalogNonEmpty(const catalog::Catalog& catalog) {
  if (catalog.commands.empty()) return fail("visible generated command catalog is empty");
  return {};
}

base::Status verifyCatalogEntry(const cli::Command& root, const std::string& cli_name,
                                const catalog::CatalogCommand& entry) {
  if (entry.path.empty()) return fail("catalog entry path is empty");
  const std::string path = base::Quote(base::Join(entry.path, " "));
  const cli::Command* cmd = findCommand(root, entry.path);
  if (cmd == nullptr) return fail("no command in the command tree for " + path);

  auto shown = catalog::FindCatalogCommand(root, entry.path, cli_name, VersionInfo().version, false);
  if (!shown) return fail("commands show cannot find " + path);
  // Compared as agents read them: the published JSON carries every field.
  if (catalog::CatalogCommandJson(*shown, base::JsonLayout::kCompact) !=
      catalog::CatalogCommandJson(entry, base::JsonLayout::kCompact)) {
    return fail("commands show mismatch for " + path);
  }

  for (const catalog::CatalogFlag& flag : entry.flags) {
    if (flag.flag.empty()) return fail(path + " has catalog flag with empty name");
    if (cmd->LookupFlag(flag.flag) == nullptr) return fail(path + " catalog requires missing --" + flag.flag + " flag");
  }
  if (entry.body && entry.body->required) {
    for (const std::string& name : requiredBodyFlags(*entry.body)) {
      if (cmd->LookupFlag(name) == nullptr) return fail(path + " required body missing --" + name + " flag");
    }
  }
  return {};
}

}  // namespace quarn::verify
