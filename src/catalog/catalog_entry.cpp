#include "catalog/catalog_entry.h"

#include "catalog/catalog_json.h"
#include "catalog/schema_text.h"
#include "operation/sensitive_param.h"

namespace quarn::catalog {
namespace {

CatalogFlag catalogFlag(const operation::ParamSpec& p) {
  CatalogFlag f;
  f.name = p.name;
  f.flag = p.flag;
  f.location = operation::ParamLocationName(p.in);
  f.type = p.value_type;
  f.required = p.required;
  f.default_ = p.default_;
  f.enum_ = p.enum_;
  f.format = p.format;
  if (operation::isSensitiveStringParam(p)) f.input_modes = {"flag", "env", "file", "stdin"};
  f.deprecated = p.deprecated;
  f.help = p.help;
  return f;
}

CatalogBody catalogBody(const operation::RequestBody& b) {
  CatalogBody out;
  out.required = b.required;
  out.media_type = b.media_type;
  if (!b.schema_text.empty()) {
    out.schema = b.schema_text;
  } else if (b.schema != nullptr) {
    if (const operation::SchemaSpec* shape = b.schema()) out.schema = EncodeSchema(*shape);
  }
  out.template_ = b.template_;
  out.merge_path = b.merge_path;
  return out;
}

}  // namespace

CatalogOutput catalogOutput(const operation::OutputHints& hints) {
  CatalogOutput out{hints.list_path, hints.default_columns, hints.response_media_type, std::nullopt, std::nullopt};
  if (const auto& p = hints.pagination) {
    out.pagination = CatalogPagination{p->strategy, p->token_param, p->token_field, p->limit_param};
  }
  if (const auto& s = hints.streaming) out.streaming = CatalogStreaming{s->strategy};
  return out;
}

CatalogCommand catalogCommand(std::string_view module, const operation::CommandSpec& spec) {
  CatalogCommand c;
  c.kind = "operation";
  c.service = module;
  c.group = spec.group;
  c.use = spec.use;
  c.aliases = spec.aliases;
  c.shortcuts = spec.shortcuts;
  c.summary = spec.short_;
  c.description = spec.long_;
  c.example = spec.example;
  c.examples = spec.examples;
  if (c.examples.empty() && !spec.example.empty()) c.examples.push_back(operation::CommandExample{.command = spec.example});
  c.operation_id = spec.operation_id;
  c.http = {spec.method, spec.path_tpl, spec.default_hostname};
  c.auth.required = !(spec.security && spec.security->public_);
  if (spec.security) c.auth.scopes = spec.security->scopes;
  if (spec.request_body) c.body = catalogBody(*spec.request_body);
  c.flags.reserve(spec.params.size());
  for (const operation::ParamSpec& p : spec.params) c.flags.push_back(catalogFlag(p));
  c.output = catalogOutput(spec.output);
  c.hidden = spec.hidden;
  c.deprecated = spec.deprecated;
  c.notes = spec.notes;
  c.prerequisites = spec.prerequisites;
  c.known_errors = spec.known_errors;
  return c;
}

std::string encodeCatalogAnnotation(const CatalogCommand& entry) {
  if (entry.path.empty()) return CatalogCommandJson(entry, base::JsonLayout::kCompact);
  CatalogCommand pathless = entry;
  pathless.path.clear();
  return CatalogCommandJson(pathless, base::JsonLayout::kCompact);
}

void AttachCatalogCommand(cli::Command& cmd, std::string_view module, const operation::CommandSpec& spec) {
  cmd.SetLazyAnnotation(std::string(kCatalogCommandAnnotation), std::make_unique<CatalogEntrySource>(module, spec));
}

std::optional<CatalogCommand> catalogCommandFromAnnotation(const cli::Command* cmd,
                                                           const std::vector<std::string>& path) {
  if (cmd == nullptr) return std::nullopt;
  // The same entry the text would decode to, without writing and reading the text.
  if (const auto* source = dynamic_cast<const CatalogEntrySource*>(cmd->PendingAnnotation(kCatalogCommandAnnotation))) {
    CatalogCommand entry = source->Entry();
    entry.path = path;
    return entry;
  }
  auto text = cmd->Annotation(kCatalogCommandAnnotation);
  if (!text || text->empty()) return std::nullopt;
  auto entry = CatalogCommandFromJson(*text);
  if (!entry) return std::nullopt;
  entry->path = path;
  return entry;
}

}  // namespace quarn::catalog
