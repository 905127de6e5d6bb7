#include "catalog/catalog_json.h"

#include "base/json.h"
#include "base/json/members.h"
#include "base/json/text_copy.h"

namespace quarn::catalog {
namespace {

using base::JsonField;
using base::JsonMember;
using base::JsonMembers;
using base::JsonReader;
using base::JsonWriter;
constexpr base::JsonPresence kOmitEmpty = base::JsonPresence::kOmitEmpty;

// The members of each record, in the order they are written.

JsonMembers<CatalogHTTP> httpMembers() {
  static constexpr JsonMember<CatalogHTTP> kMembers[] = {
      JsonField<&CatalogHTTP::method>("method"),
      JsonField<&CatalogHTTP::path_template>("path_template"),
      JsonField<&CatalogHTTP::default_hostname>("default_hostname", kOmitEmpty),
  };
  return kMembers;
}

JsonMembers<operation::CommandShortcut> shortcutMembers() {
  static constexpr JsonMember<operation::CommandShortcut> kMembers[] = {
      JsonField<&operation::CommandShortcut::use>("use"),
      JsonField<&operation::CommandShortcut::params>("params", kOmitEmpty),
  };
  return kMembers;
}

JsonMembers<operation::ExampleOutputHints> outputHintsMembers() {
  static constexpr JsonMember<operation::ExampleOutputHints> kMembers[] = {
      JsonField<&operation::ExampleOutputHints::id_path>("id_path", kOmitEmpty),
      JsonField<&operation::ExampleOutputHints::list_path>("list_path", kOmitEmpty),
  };
  return kMembers;
}

// Embedded as a value; a text that is not JSON cannot be, and is left out.
void writeBodyShape(JsonWriter& w, const JsonMember<operation::CommandExample>& m,
                    const operation::CommandExample& e) {
  if (e.body_shape.empty()) return;
  if (auto shape = base::ParseOrderedJson(e.body_shape)) {
    w.Key(m.key);
    base::WriteJsonValue(w, *shape);
  }
}

bool readBodyShape(JsonReader& r, operation::CommandExample& e) {
  if (r.Null()) return true;
  std::string_view raw;
  if (!r.Raw(raw)) return false;
  e.body_shape = raw;
  return true;
}

JsonMembers<operation::CommandExample> exampleMembers() {
  static constexpr JsonMember<operation::CommandExample> kMembers[] = {
      JsonField<&operation::CommandExample::summary>("summary", kOmitEmpty),
      JsonField<&operation::CommandExample::command>("command", kOmitEmpty),
      {"body_shape", base::JsonPresence::kOmitEmpty, &writeBodyShape, &readBodyShape},
      JsonField<&operation::CommandExample::output_hints, outputHintsMembers>("output_hints", kOmitEmpty),
      JsonField<&operation::CommandExample::follow_up_commands>("follow_up_commands", kOmitEmpty),
  };
  return kMembers;
}

JsonMembers<CatalogWorkflowStep> workflowStepMembers() {
  static constexpr JsonMember<CatalogWorkflowStep> kMembers[] = {
      JsonField<&CatalogWorkflowStep::id>("id"),
      JsonField<&CatalogWorkflowStep::operation_id>("operation_id", kOmitEmpty),
      JsonField<&CatalogWorkflowStep::http, httpMembers>("http"),
  };
  return kMembers;
}

JsonMembers<CatalogWorkflow> workflowMembers() {
  static constexpr JsonMember<CatalogWorkflow> kMembers[] = {
      JsonField<&CatalogWorkflow::dsl>("dsl"),
      JsonField<&CatalogWorkflow::output_from>("output_from", kOmitEmpty),
      JsonField<&CatalogWorkflow::steps, workflowStepMembers>("steps"),
  };
  return kMembers;
}

JsonMembers<CatalogAuth> authMembers() {
  static constexpr JsonMember<CatalogAuth> kMembers[] = {
      JsonField<&CatalogAuth::required>("required"),
      JsonField<&CatalogAuth::scopes>("scopes", kOmitEmpty),
  };
  return kMembers;
}

// The shape as its compact text, laid out anew; what reads back must be an object.
void writeSchema(JsonWriter& w, const JsonMember<CatalogBody>& m, const CatalogBody& b) {
  if (b.schema.empty()) return;
  w.Key(m.key);
  base::WriteJsonText(w, b.schema);
}

bool readSchema(JsonReader& r, CatalogBody& b) {
  if (r.Null()) return true;
  std::string_view raw;
  if (!r.Raw(raw) || !raw.starts_with('{')) return false;
  b.schema = raw;
  return true;
}

JsonMembers<CatalogBody> bodyMembers() {
  static constexpr JsonMember<CatalogBody> kMembers[] = {
      JsonField<&CatalogBody::required>("required"),
      JsonField<&CatalogBody::media_type>("media_type", kOmitEmpty),
      {"schema", base::JsonPresence::kOmitEmpty, &writeSchema, &readSchema},
      JsonField<&CatalogBody::template_>("template", kOmitEmpty),
      JsonField<&CatalogBody::merge_path>("merge_path", kOmitEmpty),
  };
  return kMembers;
}

JsonMembers<CatalogFlag> flagMembers() {
  static constexpr JsonMember<CatalogFlag> kMembers[] = {
      JsonField<&CatalogFlag::name>("name"),
      JsonField<&CatalogFlag::flag>("flag"),
      JsonField<&CatalogFlag::location>("location"),
      JsonField<&CatalogFlag::type>("type"),
      JsonField<&CatalogFlag::required>("required"),
      JsonField<&CatalogFlag::default_>("default", kOmitEmpty),
      JsonField<&CatalogFlag::enum_>("enum", kOmitEmpty),
      JsonField<&CatalogFlag::format>("format", kOmitEmpty),
      JsonField<&CatalogFlag::input_modes>("input_modes", kOmitEmpty),
      JsonField<&CatalogFlag::deprecated>("deprecated"),
      JsonField<&CatalogFlag::help>("help", kOmitEmpty),
  };
  return kMembers;
}

JsonMembers<CatalogPagination> paginationMembers() {
  static constexpr JsonMember<CatalogPagination> kMembers[] = {
      JsonField<&CatalogPagination::strategy>("strategy"),
      JsonField<&CatalogPagination::token_param>("token_param", kOmitEmpty),
      JsonField<&CatalogPagination::token_field>("token_field", kOmitEmpty),
      JsonField<&CatalogPagination::limit_param>("limit_param", kOmitEmpty),
  };
  return kMembers;
}

JsonMembers<CatalogStreaming> streamingMembers() {
  static constexpr JsonMember<CatalogStreaming> kMembers[] = {
      JsonField<&CatalogStreaming::strategy>("strategy"),
  };
  return kMembers;
}

JsonMembers<CatalogOutput> outputMembers() {
  static constexpr JsonMember<CatalogOutput> kMembers[] = {
      JsonField<&CatalogOutput::list_path>("list_path", kOmitEmpty),
      JsonField<&CatalogOutput::default_columns>("default_columns", kOmitEmpty),
      JsonField<&CatalogOutput::response_media_type>("response_media_type", kOmitEmpty),
      JsonField<&CatalogOutput::pagination, paginationMembers>("pagination", kOmitEmpty),
      JsonField<&CatalogOutput::streaming, streamingMembers>("streaming", kOmitEmpty),
  };
  return kMembers;
}

JsonMembers<operation::KnownError> knownErrorMembers() {
  static constexpr JsonMember<operation::KnownError> kMembers[] = {
      JsonField<&operation::KnownError::status>("status", kOmitEmpty),
      JsonField<&operation::KnownError::cause>("cause", kOmitEmpty),
  };
  return kMembers;
}

JsonMembers<CatalogCommand> commandMembers() {
  static constexpr JsonMember<CatalogCommand> kMembers[] = {
      JsonField<&CatalogCommand::kind>("kind"),
      JsonField<&CatalogCommand::path>("path", base::JsonPresence::kNullWhenEmpty),
      JsonField<&CatalogCommand::service>("service"),
      JsonField<&CatalogCommand::group>("group"),
      JsonField<&CatalogCommand::use>("use"),
      JsonField<&CatalogCommand::aliases>("aliases", kOmitEmpty),
      JsonField<&CatalogCommand::shortcuts, shortcutMembers>("shortcuts", kOmitEmpty),
      JsonField<&CatalogCommand::summary>("summary", kOmitEmpty),
      JsonField<&CatalogCommand::description>("description", kOmitEmpty),
      JsonField<&CatalogCommand::example>("example", kOmitEmpty),
      JsonField<&CatalogCommand::examples, exampleMembers>("examples", kOmitEmpty),
      JsonField<&CatalogCommand::operation_id>("operation_id", kOmitEmpty),
      JsonField<&CatalogCommand::http, httpMembers>("http"),
      JsonField<&CatalogCommand::workflow, workflowMembers>("workflow", kOmitEmpty),
      JsonField<&CatalogCommand::auth, authMembers>("auth"),
      JsonField<&CatalogCommand::body, bodyMembers>("body", kOmitEmpty),
      JsonField<&CatalogCommand::flags, flagMembers>("flags"),
      JsonField<&CatalogCommand::output, outputMembers>("output"),
      JsonField<&CatalogCommand::hidden>("hidden"),
      JsonField<&CatalogCommand::deprecated>("deprecated"),
      JsonField<&CatalogCommand::notes>("notes", kOmitEmpty),
      JsonField<&CatalogCommand::prerequisites>("prerequisites", kOmitEmpty),
      JsonField<&CatalogCommand::known_errors, knownErrorMembers>("known_errors", kOmitEmpty),
  };
  return kMembers;
}

JsonMembers<CatalogCLI> cliMembers() {
  static constexpr JsonMember<CatalogCLI> kMembers[] = {
      JsonField<&CatalogCLI::name>("name"),
      JsonField<&CatalogCLI::version>("version", kOmitEmpty),
      JsonField<&CatalogCLI::capabilities>("capabilities", kOmitEmpty),
  };
  return kMembers;
}

JsonMembers<CatalogOutputFormats> outputFormatsMembers() {
  static constexpr JsonMember<CatalogOutputFormats> kMembers[] = {
      JsonField<&CatalogOutputFormats::default_format>("default_format"),
      JsonField<&CatalogOutputFormats::formats>("formats"),
      JsonField<&CatalogOutputFormats::filter_flag>("filter_flag", kOmitEmpty),
  };
  return kMembers;
}

JsonMembers<Catalog> catalogMembers() {
  static constexpr JsonMember<Catalog> kMembers[] = {
      JsonField<&Catalog::catalog_schema_version>("catalog_schema_version"),
      JsonField<&Catalog::cli, cliMembers>("cli"),
      JsonField<&Catalog::output, outputFormatsMembers>("output"),
      JsonField<&Catalog::commands, commandMembers>("commands"),
  };
  return kMembers;
}

}  // namespace

void WriteCatalogCommandJson(JsonWriter& w, const CatalogCommand& entry) {
  base::WriteJsonRecord(w, entry, commandMembers());
}

std::string CatalogCommandJson(const CatalogCommand& entry, base::JsonLayout layout) {
  JsonWriter w(layout);
  WriteCatalogCommandJson(w, entry);
  return w.Take();
}

std::string CatalogOutputJson(const CatalogOutput& output) {
  JsonWriter w(base::JsonLayout::kCompact);
  base::WriteJsonRecord(w, output, outputMembers());
  return w.Take();
}

std::string CatalogJson(const Catalog& catalog, base::JsonLayout layout) {
  JsonWriter w(layout);
  base::WriteJsonRecord(w, catalog, catalogMembers());
  return w.Take();
}

std::optional<CatalogCommand> CatalogCommandFromJson(std::string_view text) {
  JsonReader r(text);
  CatalogCommand c;
  // A top-level null is not an entry.
  if (r.Null() || !base::ReadJsonRecord(r, c, commandMembers()) || !r.End()) return std::nullopt;
  return c;
}

}  // namespace quarn::catalog
