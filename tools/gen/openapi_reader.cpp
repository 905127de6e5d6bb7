#include "tools/gen/openapi_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "operation/paging_strategy.h"
#include "tools/gen/list_shape.h"
#include "tools/gen/naming.h"
#include "tools/gen/schema_reduce.h"

namespace telvio::gen {
namespace {

using quarn::base::Error;
using quarn::base::Fail;
using quarn::base::Result;
using quarn::base::Status;
using quarn::operation::CommandSpec;
using quarn::operation::PaginationHint;
using quarn::operation::PagingStrategy;
using quarn::operation::ParamLocation;
using quarn::operation::ParamSpec;
using quarn::operation::ParsePagingStrategy;
using quarn::operation::ParseParamLocation;
using quarn::operation::RequestBody;
using quarn::operation::SchemaSpec;
using quarn::operation::SecurityHint;

constexpr std::array<std::string_view, 5> kMethods = {"get", "put", "post", "delete", "patch"};
constexpr std::string_view kJSON = "application/json";

std::string scalar(const YAML::Node& map, const char* key) {
  if (!map.IsMap()) return {};
  const YAML::Node v = map[key];
  return v && v.IsScalar() ? v.as<std::string>() : std::string();
}

bool flag(const YAML::Node& map, const char* key) {
  if (!map.IsMap()) return false;
  const YAML::Node v = map[key];
  return v && v.IsScalar() && v.as<bool>();
}

std::string upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

// The runtime's value types: int64 for integers, float64 for numbers, lists as "[]" + item type.
std::string valueType(const RefResolver& refs, const YAML::Node& schema) {
  auto resolved = refs.Resolve(schema);
  if (!resolved) return "string";
  const std::string type = SchemaType(*resolved);
  auto scalarType = [](const std::string& t) -> std::string {
    if (t == "integer") return "int64";
    if (t == "number") return "float64";
    if (t == "boolean") return "bool";
    return "string";
  };
  if (type == "array") {
    const YAML::Node items = (*resolved)["items"];
    auto item = items ? refs.Resolve(items) : Result<YAML::Node>(YAML::Node());
    return "[]" + scalarType(item ? SchemaType(*item) : std::string());
  }
  return scalarType(type);
}

Result<ParamSpec> readParam(const RefResolver& refs, const YAML::Node& raw) {
  auto node = refs.Resolve(raw);
  if (!node) return std::unexpected(node.error());
  ParamSpec p;
  p.name = scalar(*node, "name");
  if (p.name.empty()) return Fail("parameter without a name");
  p.flag = KebabCase(p.name);
  p.in = ParseParamLocation(scalar(*node, "in"));
  p.required = flag(*node, "required");
  p.deprecated = flag(*node, "deprecated");
  const YAML::Node schemaRef = (*node)["schema"];
  if (schemaRef) {
    auto schema = refs.Resolve(schemaRef);
    if (!schema) return std::unexpected(schema.error());
    p.value_type = valueType(refs, *schema);
    p.format = scalar(*schema, "format");
    p.default_ = scalar(*schema, "default");
    if (const YAML::Node e = (*schema)["enum"]; e && e.IsSequence()) {
      for (const auto& v : e) p.enum_.push_back(v.as<std::string>());
    }
  } else {
    p.value_type = "string";
  }
  const std::string description = scalar(*node, "description");
  p.help = ParamHelp(p, description.empty() ? p.name : description);
  return p;
}

// Path-level parameters first, then the operation's own; an operation parameter with the same
// name and location replaces the path-level one in place.
Result<std::vector<ParamSpec>> readParams(const RefResolver& refs, const YAML::Node& pathItem, const YAML::Node& op) {
  std::vector<ParamSpec> params;
  for (const YAML::Node& list : {pathItem["parameters"], op["parameters"]}) {
    if (!list || !list.IsSequence()) continue;
    for (const auto& raw : list) {
      auto p = readParam(refs, raw);
      if (!p) return std::unexpected(p.error());
      auto same = std::find_if(params.begin(), params.end(),
                               [&](const ParamSpec& q) { return q.name == p->name && q.in == p->in; });
      if (same != params.end()) {
        *same = std::move(*p);
      } else {
        params.push_back(std::move(*p));
      }
    }
  }
  return params;
}

// Prefers JSON when the body offers several media types.
std::string pickMediaType(const YAML::Node& content) {
  std::string first;
  for (const auto& kv : content) {
    std::string mt = kv.first.as<std::string>();
    if (mt == kJSON) return mt;
    if (first.empty()) first = mt;
  }
  return first;
}

bool isJSONMedia(std::string_view mt) { return mt == kJSON || mt.ends_with("+json"); }

Status readBody(const RefResolver& refs, const YAML::Node& raw, Operation& out) {
  auto body = refs.Resolve(raw);
  if (!body) return std::unexpected(body.error());
  const YAML::Node content = (*body)["content"];
  if (!content || !content.IsMap() || content.size() == 0) return {};
  RequestBody rb;
  rb.required = flag(*body, "required");
  rb.media_type = pickMediaType(content);
  const YAML::Node media = content[rb.media_type];
  if (const YAML::Node schema = media["schema"]; schema) {
    auto reduced = refs.Reduce(schema);
    if (!reduced) return std::unexpected(reduced.error());
    out.body_schema = std::move(*reduced);
  }
  out.spec.request_body = std::move(rb);
  return {};
}

// Scalar top-level fields of list items; nested objects are left to the table's own choice.
std::set<std::string> scalarFields(const SchemaSpec& item) {
  static const std::set<std::string> kScalar = {"string", "integer", "number", "boolean"};
  std::set<std::string> names;
  for (const auto& [name, child] : item.properties) {
    if (kScalar.contains(child.type)) names.insert(name);
  }
  return names;
}

// An explicit list path: x-pagination's listPath, else x-list-path (an empty one says that
// the answer holds no list); nullopt when the document leaves it to the schema.
std::optional<std::string> explicitListPath(const YAML::Node& op) {
  const YAML::Node paging = op[kPaginationExtension];
  for (const YAML::Node& place : {paging && paging.IsMap() ? paging["listPath"] : YAML::Node(), op[kListPathExtension]}) {
    if (place && place.IsScalar()) return place.as<std::string>();
  }
  return std::nullopt;
}

// The lowest 2xx response decides the media type; its JSON schema, where the answer holds
// its list of items and which columns a table shows of them. Returns where a next-page token
// sits beside the list ("" when nowhere).
Result<std::string> readOutput(const RefResolver& refs, const YAML::Node& op, Operation& out) {
  const YAML::Node responses = op["responses"];
  if (!responses || !responses.IsMap()) return std::string();
  std::string best;
  YAML::Node chosen;
  for (const auto& kv : responses) {
    std::string code = kv.first.as<std::string>();
    bool success = code.size() == 3 && code[0] == '2';
    if (success && (best.empty() || code < best)) {
      best = code;
      chosen.reset(kv.second);
    }
  }
  if (best.empty()) return std::string();
  auto resp = refs.Resolve(chosen);
  if (!resp) return std::unexpected(resp.error());
  const YAML::Node content = (*resp)["content"];
  if (!content || !content.IsMap()) return std::string();
  for (const auto& kv : content) {
    std::string mt = kv.first.as<std::string>();
    if (!isJSONMedia(mt)) continue;
    out.spec.output.response_media_type = mt;
    const YAML::Node schema = kv.second["schema"];
    if (!schema) break;
    auto reduced = refs.Reduce(schema);
    if (!reduced) return std::unexpected(reduced.error());
    const std::optional<std::string> given = explicitListPath(op);
    auto shape = given ? ListAt(*reduced, *given) : Result<ListShape>(FindList(*reduced));
    if (!shape) return std::unexpected(shape.error());
    if (shape->item == nullptr) break;
    out.spec.output.list_path = shape->list_path;
    out.spec.output.default_columns = PickColumns(scalarFields(*shape->item));
    return shape->next_token;
  }
  return std::string();
}

bool hasQueryParam(const CommandSpec& spec, std::string_view name) {
  return std::any_of(spec.params.begin(), spec.params.end(),
                     [&](const ParamSpec& p) { return p.in == ParamLocation::kQuery && p.name == name; });
}

// The extension's members as written; a cursor operation that names no token takes the
// string beside its list that names the next page, and sends it back in its "cursor"
// parameter when it has one.
std::optional<PaginationHint> readPagination(const YAML::Node& op, const CommandSpec& spec,
                                             const std::string& next_token) {
  const YAML::Node ext = op[kPaginationExtension];
  if (!ext || !ext.IsMap()) return std::nullopt;
  PaginationHint h;
  h.strategy = scalar(ext, "strategy");
  h.token_param = scalar(ext, "tokenParam");
  h.token_field = scalar(ext, "tokenField");
  h.limit_param = scalar(ext, "limitParam");
  if (ParsePagingStrategy(h.strategy) == PagingStrategy::kCursor) {
    if (h.token_field.empty()) h.token_field = next_token;
    if (h.token_param.empty() && hasQueryParam(spec, "cursor")) h.token_param = "cursor";
  }
  return h;
}

// An operation's own requirement list wins over the document's; an empty or missing list
// means no requirement and so no hint.
std::optional<SecurityHint> readSecurity(const YAML::Node& root, const YAML::Node& op) {
  const YAML::Node own = op["security"];
  const YAML::Node reqs = own ? own : root["security"];
  if (!reqs || !reqs.IsSequence() || reqs.size() == 0) return std::nullopt;
  SecurityHint hint;
  for (const auto& req : reqs) {
    if (!req.IsMap()) continue;
    for (const auto& scheme : req) {
      if (!scheme.second.IsSequence()) continue;
      for (const auto& scope : scheme.second) {
        std::string s = scope.as<std::string>();
        if (std::find(hint.scopes.begin(), hint.scopes.end(), s) == hint.scopes.end()) hint.scopes.push_back(s);
      }
    }
  }
  return hint;
}

std::string hostOf(std::string url) {
  for (std::string_view scheme : {"https://", "http://"}) {
    if (url.starts_with(scheme)) {
      url.erase(0, scheme.size());
      break;
    }
  }
  while (url.ends_with("/")) url.pop_back();
  return url;
}

Result<Operation> readOperation(const RefResolver& refs, const YAML::Node& root, const std::string& path,
                                const YAML::Node& pathItem, std::string_view method, const YAML::Node& op) {
  Operation out;
  CommandSpec& s = out.spec;
  s.operation_id = scalar(op, "operationId");
  if (s.operation_id.empty()) return Fail(upper(method) + " " + path + ": operation without an operationId");
  const YAML::Node tags = op["tags"];
  if (!tags || !tags.IsSequence() || tags.size() == 0) return Fail(s.operation_id + ": operation without a tag");
  s.group = tags[0].as<std::string>();
  s.use = KebabCase(s.operation_id);
  s.short_ = scalar(op, "summary");
  s.method = upper(method);
  s.path_tpl = path;
  auto params = readParams(refs, pathItem, op);
  if (!params) return std::unexpected(Error::Prefix(s.operation_id, params.error()));
  s.params = std::move(*params);
  if (const YAML::Node body = op["requestBody"]; body) {
    if (auto st = readBody(refs, body, out); !st) {
      return std::unexpected(Error::Prefix(s.operation_id + ": request body", st.error()));
    }
  }
  auto next_token = readOutput(refs, op, out);
  if (!next_token) return std::unexpected(Error::Prefix(s.operation_id + ": responses", next_token.error()));
  s.output.pagination = readPagination(op, s, *next_token);
  s.security = readSecurity(root, op);
  return out;
}

}  // namespace

Result<ApiDocument> ReadOpenAPI(const YAML::Node& root) {
  if (!root.IsMap()) return Fail("read api document: not a mapping");
  ApiDocument doc;
  RefResolver refs(root);
  if (const YAML::Node servers = root["servers"]; servers && servers.IsSequence() && servers.size() > 0) {
    doc.default_hostname = hostOf(scalar(servers[0], "url"));
  }
  const YAML::Node paths = root["paths"];
  if (!paths || !paths.IsMap()) return Fail("read api document: no paths");
  try {
    for (const auto& entry : paths) {
      const std::string path = entry.first.as<std::string>();
      auto item = refs.Resolve(entry.second);
      if (!item) return std::unexpected(Error::Prefix("read api document", item.error()));
      for (std::string_view method : kMethods) {
        const YAML::Node op = (*item)[std::string(method)];
        if (!op) continue;
        auto rec = readOperation(refs, root, path, *item, method, op);
        if (!rec) return std::unexpected(Error::Prefix("read api document", rec.error()));
        rec->spec.default_hostname = doc.default_hostname;
        doc.operations.push_back(std::move(*rec));
      }
    }
  } catch (const YAML::Exception& e) {
    return Fail(std::string("read api document: ") + e.what());
  }
  std::stable_sort(doc.operations.begin(), doc.operations.end(), [](const Operation& a, const Operation& b) {
    return std::tie(a.spec.group, a.spec.use) < std::tie(b.spec.group, b.spec.use);
  });
  for (size_t i = 1; i < doc.operations.size(); ++i) {
    const auto& a = doc.operations[i - 1].spec;
    const auto& b = doc.operations[i].spec;
    if (a.group == b.group && a.use == b.use) {
      return Fail("read api document: " + a.operation_id + " and " + b.operation_id + " both make the command " +
                  b.group + " " + b.use);
    }
  }
  return doc;
}

Result<ApiDocument> ReadOpenAPIFile(const std::string& path) {
  try {
    return ReadOpenAPI(YAML::LoadFile(path));
  } catch (const YAML::Exception& e) {
    return Fail("read " + path + ": " + e.what());
  }
}

}  // namespace telvio::gen
