#include "catalog/catalog_json.h"

#include <utility>

#include "catalog/catalog_json_reader.h"

namespace quarn::catalog {
namespace {

using Writer = CatalogJsonWriter;
using Reader = CatalogJsonReader;

void writeHTTP(Writer& w, const CatalogHTTP& h) {
  w.BeginObject();
  w.Key("method");
  w.String(h.method);
  w.Key("path_template");
  w.String(h.path_template);
  w.OptionalString("default_hostname", h.default_hostname);
  w.EndObject();
}

void writeShortcut(Writer& w, const operation::CommandShortcut& s) {
  w.BeginObject();
  w.Key("use");
  w.String(s.use);
  if (!s.params.empty()) {
    w.Key("params");
    w.BeginObject();
    for (const auto& [k, v] : s.params) {  // std::map: ascending byte order
      w.Key(k);
      w.String(v);
    }
    w.EndObject();
  }
  w.EndObject();
}

void writeExample(Writer& w, const operation::CommandExample& e) {
  w.BeginObject();
  w.OptionalString("summary", e.summary);
  w.OptionalString("command", e.command);
  if (!e.body_shape.empty()) {
    // Embedded as a value; a text that is not JSON cannot be, and is left out.
    if (auto shape = base::ParseOrderedJson(e.body_shape)) {
      w.Key("body_shape");
      w.Value(*shape);
    }
  }
  if (e.output_hints) {
    w.Key("output_hints");
    w.BeginObject();
    w.OptionalString("id_path", e.output_hints->id_path);
    w.OptionalString("list_path", e.output_hints->list_path);
    w.EndObject();
  }
  w.OptionalStrings("follow_up_commands", e.follow_up_commands);
  w.EndObject();
}

void writeWorkflow(Writer& w, const CatalogWorkflow& wf) {
  w.BeginObject();
  w.Key("dsl");
  w.String(wf.dsl);
  w.OptionalString("output_from", wf.output_from);
  w.Key("steps");
  w.BeginArray();
  for (const CatalogWorkflowStep& s : wf.steps) {
    w.BeginObject();
    w.Key("id");
    w.String(s.id);
    w.OptionalString("operation_id", s.operation_id);
    w.Key("http");
    writeHTTP(w, s.http);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

void writeBody(Writer& w, const CatalogBody& b) {
  w.BeginObject();
  w.Key("required");
  w.Bool(b.required);
  w.OptionalString("media_type", b.media_type);
  if (!b.schema.empty()) {
    w.Key("schema");
    w.RawValue(b.schema);
  }
  w.OptionalString("template", b.template_);
  w.OptionalString("merge_path", b.merge_path);
  w.EndObject();
}

void writeFlag(Writer& w, const CatalogFlag& f) {
  w.BeginObject();
  w.Key("name");
  w.String(f.name);
  w.Key("flag");
  w.String(f.flag);
  w.Key("location");
  w.String(f.location);
  w.Key("type");
  w.String(f.type);
  w.Key("required");
  w.Bool(f.required);
  w.OptionalString("default", f.default_);
  w.OptionalStrings("enum", f.enum_);
  w.OptionalString("format", f.format);
  w.OptionalStrings("input_modes", f.input_modes);
  w.Key("deprecated");
  w.Bool(f.deprecated);
  w.OptionalString("help", f.help);
  w.EndObject();
}

void writeOutput(Writer& w, const CatalogOutput& o) {
  w.BeginObject();
  w.OptionalString("list_path", o.list_path);
  w.OptionalStrings("default_columns", o.default_columns);
  w.OptionalString("response_media_type", o.response_media_type);
  if (o.pagination) {
    w.Key("pagination");
    w.BeginObject();
    w.Key("strategy");
    w.String(o.pagination->strategy);
    w.OptionalString("token_param", o.pagination->token_param);
    w.OptionalString("token_field", o.pagination->token_field);
    w.OptionalString("limit_param", o.pagination->limit_param);
    w.EndObject();
  }
  if (o.streaming) {
    w.Key("streaming");
    w.BeginObject();
    w.Key("strategy");
    w.String(o.streaming->strategy);
    w.EndObject();
  }
  w.EndObject();
}

// Decoding. Each function reads one value; the caller's record keeps its zero value for an
// absent or null member, as it does for unknown keys.

bool readStrings(Reader& r, std::vector<std::string>& out) {
  out.clear();
  return r.Array([&] { return r.String(out.emplace_back()); });
}

bool readHTTP(Reader& r, CatalogHTTP& h) {
  return r.Object([&](std::string_view key) {
    if (key == "method") return r.String(h.method);
    if (key == "path_template") return r.String(h.path_template);
    if (key == "default_hostname") return r.String(h.default_hostname);
    return r.Skip();
  });
}

bool readShortcut(Reader& r, operation::CommandShortcut& s) {
  return r.Object([&](std::string_view key) {
    if (key == "use") return r.String(s.use);
    if (key == "params") {
      return r.Object([&](std::string_view name) { return r.String(s.params[std::string(name)]); });
    }
    return r.Skip();
  });
}

bool readExample(Reader& r, operation::CommandExample& e) {
  return r.Object([&](std::string_view key) {
    if (key == "summary") return r.String(e.summary);
    if (key == "command") return r.String(e.command);
    if (key == "body_shape") {
      if (r.Null()) return true;
      std::string_view raw;
      if (!r.Raw(raw)) return false;
      e.body_shape = raw;
      return true;
    }
    if (key == "output_hints") {
      if (r.Null()) return true;
      operation::ExampleOutputHints& h = e.output_hints.emplace();
      return r.Object([&](std::string_view k) {
        if (k == "id_path") return r.String(h.id_path);
        if (k == "list_path") return r.String(h.list_path);
        return r.Skip();
      });
    }
    if (key == "follow_up_commands") return readStrings(r, e.follow_up_commands);
    return r.Skip();
  });
}

bool readWorkflow(Reader& r, CatalogWorkflow& wf) {
  return r.Object([&](std::string_view key) {
    if (key == "dsl") return r.String(wf.dsl);
    if (key == "output_from") return r.String(wf.output_from);
    if (key == "steps") {
      wf.steps.clear();
      return r.Array([&] {
        CatalogWorkflowStep& s = wf.steps.emplace_back();
        return r.Object([&](std::string_view k) {
          if (k == "id") return r.String(s.id);
          if (k == "operation_id") return r.String(s.operation_id);
          if (k == "http") return readHTTP(r, s.http);
          return r.Skip();
        });
      });
    }
    return r.Skip();
  });
}

bool readBody(Reader& r, CatalogBody& b) {
  return r.Object([&](std::string_view key) {
    if (key == "required") return r.Bool(b.required);
    if (key == "media_type") return r.String(b.media_type);
    if (key == "schema") {
      if (r.Null()) return true;
      std::string_view raw;
      if (!r.Raw(raw) || !raw.starts_with('{')) return false;
      b.schema = raw;
      return true;
    }
    if (key == "template") return r.String(b.template_);
    if (key == "merge_path") return r.String(b.merge_path);
    return r.Skip();
  });
}

bool readFlag(Reader& r, CatalogFlag& f) {
  return r.Object([&](std::string_view key) {
    if (key == "name") return r.String(f.name);
    if (key == "flag") return r.String(f.flag);
    if (key == "location") return r.String(f.location);
    if (key == "type") return r.String(f.type);
    if (key == "required") return r.Bool(f.required);
    if (key == "default") return r.String(f.default_);
    if (key == "enum") return readStrings(r, f.enum_);
    if (key == "format") return r.String(f.format);
    if (key == "input_modes") return readStrings(r, f.input_modes);
    if (key == "deprecated") return r.Bool(f.deprecated);
    if (key == "help") return r.String(f.help);
    return r.Skip();
  });
}

bool readOutput(Reader& r, CatalogOutput& o) {
  return r.Object([&](std::string_view key) {
    if (key == "list_path") return r.String(o.list_path);
    if (key == "default_columns") return readStrings(r, o.default_columns);
    if (key == "response_media_type") return r.String(o.response_media_type);
    if (key == "pagination") {
      if (r.Null()) return true;
      CatalogPagination& p = o.pagination.emplace();
      return r.Object([&](std::string_view k) {
        if (k == "strategy") return r.String(p.strategy);
        if (k == "token_param") return r.String(p.token_param);
        if (k == "token_field") return r.String(p.token_field);
        if (k == "limit_param") return r.String(p.limit_param);
        return r.Skip();
      });
    }
    if (key == "streaming") {
      if (r.Null()) return true;
      CatalogStreaming& s = o.streaming.emplace();
      return r.Object([&](std::string_view k) { return k == "strategy" ? r.String(s.strategy) : r.Skip(); });
    }
    return r.Skip();
  });
}

template <class T, class F>
bool readList(Reader& r, std::vector<T>& out, F&& read) {
  out.clear();
  return r.Array([&] { return read(r, out.emplace_back()); });
}

bool readCommand(Reader& r, CatalogCommand& c) {
  return r.Object([&](std::string_view key) {
    if (key == "kind") return r.String(c.kind);
    if (key == "path") return readStrings(r, c.path);
    if (key == "service") return r.String(c.service);
    if (key == "group") return r.String(c.group);
    if (key == "use") return r.String(c.use);
    if (key == "aliases") return readStrings(r, c.aliases);
    if (key == "shortcuts") return readList(r, c.shortcuts, readShortcut);
    if (key == "summary") return r.String(c.summary);
    if (key == "description") return r.String(c.description);
    if (key == "example") return r.String(c.example);
    if (key == "examples") return readList(r, c.examples, readExample);
    if (key == "operation_id") return r.String(c.operation_id);
    if (key == "http") return readHTTP(r, c.http);
    if (key == "workflow") return r.Null() || readWorkflow(r, c.workflow.emplace());
    if (key == "auth") {
      return r.Object([&](std::string_view k) {
        if (k == "required") return r.Bool(c.auth.required);
        if (k == "scopes") return readStrings(r, c.auth.scopes);
        return r.Skip();
      });
    }
    if (key == "body") return r.Null() || readBody(r, c.body.emplace());
    if (key == "flags") return readList(r, c.flags, readFlag);
    if (key == "output") return readOutput(r, c.output);
    if (key == "hidden") return r.Bool(c.hidden);
    if (key == "deprecated") return r.Bool(c.deprecated);
    if (key == "notes") return readStrings(r, c.notes);
    if (key == "prerequisites") return readStrings(r, c.prerequisites);
    if (key == "known_errors") {
      return readList(r, c.known_errors, [](Reader& rd, operation::KnownError& e) {
        return rd.Object([&](std::string_view k) {
          if (k == "status") return rd.Int(e.status);
          if (k == "cause") return rd.String(e.cause);
          return rd.Skip();
        });
      });
    }
    return r.Skip();
  });
}

}  // namespace

void WriteCatalogCommandJson(Writer& w, const CatalogCommand& c) {
  w.BeginObject();
  w.Key("kind");
  w.String(c.kind);
  if (c.path.empty()) {
    w.Key("path");
    w.Null();
  } else {
    w.Strings("path", c.path);
  }
  w.Key("service");
  w.String(c.service);
  w.Key("group");
  w.String(c.group);
  w.Key("use");
  w.String(c.use);
  w.OptionalStrings("aliases", c.aliases);
  if (!c.shortcuts.empty()) {
    w.Key("shortcuts");
    w.BeginArray();
    for (const operation::CommandShortcut& s : c.shortcuts) writeShortcut(w, s);
    w.EndArray();
  }
  w.OptionalString("summary", c.summary);
  w.OptionalString("description", c.description);
  w.OptionalString("example", c.example);
  if (!c.examples.empty()) {
    w.Key("examples");
    w.BeginArray();
    for (const operation::CommandExample& e : c.examples) writeExample(w, e);
    w.EndArray();
  }
  w.OptionalString("operation_id", c.operation_id);
  w.Key("http");
  writeHTTP(w, c.http);
  if (c.workflow) {
    w.Key("workflow");
    writeWorkflow(w, *c.workflow);
  }
  w.Key("auth");
  w.BeginObject();
  w.Key("required");
  w.Bool(c.auth.required);
  w.OptionalStrings("scopes", c.auth.scopes);
  w.EndObject();
  if (c.body) {
    w.Key("body");
    writeBody(w, *c.body);
  }
  w.Key("flags");
  w.BeginArray();
  for (const CatalogFlag& f : c.flags) writeFlag(w, f);
  w.EndArray();
  w.Key("output");
  writeOutput(w, c.output);
  w.Key("hidden");
  w.Bool(c.hidden);
  w.Key("deprecated");
  w.Bool(c.deprecated);
  w.OptionalStrings("notes", c.notes);
  w.OptionalStrings("prerequisites", c.prerequisites);
  if (!c.known_errors.empty()) {
    w.Key("known_errors");
    w.BeginArray();
    for (const operation::KnownError& e : c.known_errors) {
      w.BeginObject();
      if (e.status != 0) {
        w.Key("status");
        w.Int(e.status);
      }
      w.OptionalString("cause", e.cause);
      w.EndObject();
    }
    w.EndArray();
  }
  w.EndObject();
}

std::string CatalogCommandJson(const CatalogCommand& entry, base::JsonLayout layout) {
  Writer w(layout);
  WriteCatalogCommandJson(w, entry);
  return w.Take();
}

std::string CatalogOutputJson(const CatalogOutput& output) {
  Writer w(base::JsonLayout::kCompact);
  writeOutput(w, output);
  return w.Take();
}

std::string CatalogJson(const Catalog& catalog, base::JsonLayout layout) {
  Writer w(layout);
  w.BeginObject();
  w.Key("catalog_schema_version");
  w.Int(catalog.catalog_schema_version);
  w.Key("cli");
  w.BeginObject();
  w.Key("name");
  w.String(catalog.cli.name);
  w.OptionalString("version", catalog.cli.version);
  w.OptionalStrings("capabilities", catalog.cli.capabilities);
  w.EndObject();
  w.Key("output");
  w.BeginObject();
  w.Key("default_format");
  w.String(catalog.output.default_format);
  w.Strings("formats", catalog.output.formats);
  w.OptionalString("filter_flag", catalog.output.filter_flag);
  w.EndObject();
  w.Key("commands");
  w.BeginArray();
  for (const CatalogCommand& c : catalog.commands) WriteCatalogCommandJson(w, c);
  w.EndArray();
  w.EndObject();
  return w.Take();
}

std::optional<CatalogCommand> CatalogCommandFromJson(std::string_view text) {
  Reader r(text);
  CatalogCommand c;
  // A top-level null is not an entry.
  if (r.Null() || !readCommand(r, c) || !r.End()) return std::nullopt;
  return c;
}

}  // namespace quarn::catalog
