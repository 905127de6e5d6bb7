#include "runtime/invocation.h"

#include <charconv>
#include <cmath>

#include "base/json.h"
#include "base/percent_encoding.h"
#include "base/text.h"
#include "base/value_path.h"
#include "cli/flag_value.h"
#include "request/request_body.h"
#include "request/url_query.h"
#include "runtime/dry_run.h"
#include "runtime/pagination.h"
#include "runtime/polling.h"

namespace quarn::runtime {
namespace {

using base::Fail;
using base::Quote;

bool supplied(const InvocationInputs& in, const operation::ParamSpec& p) {
  if (!p.default_.empty()) return true;
  if (in.changed != nullptr) return in.changed->contains(p.name) || in.changed->contains(p.flag);
  return in.values != nullptr && (in.values->Find(p.name) != nullptr || in.values->Find(p.flag) != nullptr);
}

std::string formatPlainFloat(double v) {
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// The HTTP layer's view of a resolved body.
http::RequestPayload toPayload(request::RequestBodyValue body) {
  if (auto* form = std::get_if<http::FormValues>(&body)) return std::move(*form);
  if (auto* bytes = std::get_if<http::BodyBytes>(&body)) return std::move(*bytes);
  return std::monostate{};
}

std::string scalarText(const std::string& s) { return s; }
std::string scalarText(bool b) { return b ? "true" : "false"; }
std::string scalarText(int64_t i) { return std::to_string(i); }
std::string scalarText(double d) { return formatPlainFloat(d); }
// A list reads as its first element, or as empty text.
template <class T>
std::string scalarText(const std::vector<T>& list) {
  return list.empty() ? "" : scalarText(static_cast<T>(list.front()));
}

void placeQuery(request::QueryValues& query, const operation::ParamSpec& p, const operation::ParamValue& v) {
  if (const auto* list = std::get_if<std::vector<std::string>>(&v)) {
    auto& values = query[p.name];
    values.insert(values.end(), list->begin(), list->end());
    return;
  }
  query[p.name] = {operationStringValue(v)};
}

// The path parameter's value, escaped, in place of its placeholder in `target`.
base::Status placePath(std::string& target, const InvocationInputs& in, const operation::ParamSpec& p) {
  auto value = operationValue(in, p);
  if (!value) return Fail(value.error());
  if (!*value) return {};
  const std::string text = operationStringValue(*value);
  // Escaping leaves dots alone, and a dot segment would name another resource.
  if (text == "." || text == "..") {
    return Fail("invalid value " + Quote(text) + " for --" + p.flag + ": a path segment cannot be \".\" or \"..\"");
  }
  const std::string placeholder = "{" + p.name + "}";
  if (size_t at = target.find(placeholder); at != std::string::npos) {
    target.replace(at, placeholder.size(), base::EscapePathSegment(text));
  }
  return {};
}

base::Status checkRequiredBodyFields(const operation::CommandSpec& spec, const request::RequestBodyValue& body) {
  std::vector<const operation::ParamSpec*> required;
  for (const operation::ParamSpec& p : spec.params) {
    if (p.in == operation::ParamLocation::kVariable && p.required && p.default_.empty()) required.push_back(&p);
  }
  if (required.empty()) return {};
  const auto* raw = std::get_if<http::BodyBytes>(&body);
  if (raw == nullptr || raw->bytes.empty()) return Fail("required body field missing: " + required.front()->name);
  auto doc = base::ParseJson(raw->bytes);
  if (!doc) return Fail(base::Error::Prefix("validate request body", doc.error()));
  const std::string& merge = spec.request_body->merge_path;
  for (const operation::ParamSpec* p : required) {
    const nlohmann::json* value = base::GetNestedPath(*doc, base::ParsePath(merge.empty() ? p->name : merge + "." + p->name));
    if (value == nullptr || value->is_null()) return Fail("required body field missing: " + p->name);
  }
  return {};
}

}  // namespace

base::Result<std::optional<operation::ParamValue>> operationValue(const InvocationInputs& in, const operation::ParamSpec& p) {
  const operation::ParamValue* stored = nullptr;
  if (in.values != nullptr) {
    stored = in.values->Find(p.name);
    if (stored == nullptr) stored = in.values->Find(p.flag);
  }
  if (stored != nullptr) return std::optional<operation::ParamValue>(*stored);
  if (p.default_.empty()) return std::optional<operation::ParamValue>();
  const std::string& text = p.default_;
  auto invalid = [&](const base::Error& why) { return Fail(cli::InvalidValue(text, p.flag, why.Message())); };
  if (p.value_type == "int64") {
    auto v = cli::ParseInt64(text);
    if (!v) return invalid(v.error());
    return std::optional<operation::ParamValue>(*v);
  }
  if (p.value_type == "float64") {
    auto v = cli::ParseFloat64(text);
    if (!v) return invalid(v.error());
    return std::optional<operation::ParamValue>(*v);
  }
  if (p.value_type == "bool") {
    auto v = cli::ParseBool(text);
    if (!v) return invalid(v.error());
    return std::optional<operation::ParamValue>(*v);
  }
  return std::optional<operation::ParamValue>(text);
}

std::string operationStringValue(const std::optional<operation::ParamValue>& v) {
  if (!v) return "";
  return std::visit([](const auto& x) { return scalarText(x); }, *v);
}

base::Result<http::Exchange> resolveOperationRequest(const InvocationInputs& in, const Invocation& inv) {
  const operation::CommandSpec& spec = *inv.spec;
  const bool has_body = spec.request_body.has_value();
  for (const operation::ParamSpec& p : spec.params) {
    if (!p.required || !p.default_.empty() || (p.in == operation::ParamLocation::kVariable && has_body)) continue;
    if (!supplied(in, p)) return Fail("required param " + Quote(p.name) + " missing");
  }
  for (const operation::ParamSpec& p : spec.params) {
    if (p.enum_.empty() || !supplied(in, p)) continue;
    auto value = operationValue(in, p);
    if (!value) return Fail(value.error());
    std::string text = operationStringValue(*value);
    if (std::find(p.enum_.begin(), p.enum_.end(), text) == p.enum_.end()) {
      return Fail("invalid value " + Quote(text) + " for --" + p.flag + ": must be one of " + base::Join(p.enum_, ", "));
    }
  }

  std::string target = spec.path_tpl;
  request::QueryValues query;
  std::map<std::string, std::string> headers;
  http::FormValues form;
  std::map<std::string, operation::ParamValue> variables;
  for (const operation::ParamSpec& p : spec.params) {
    if (p.in == operation::ParamLocation::kPath) {
      QUARN_TRY(placePath(target, in, p));
      continue;
    }
    if (!supplied(in, p)) continue;
    auto value = operationValue(in, p);
    if (!value) return Fail(value.error());
    if (!*value) continue;
    switch (p.in) {
      case operation::ParamLocation::kHeader:
        headers[p.name] = operationStringValue(*value);
        break;
      case operation::ParamLocation::kFormData:
        form[p.name] = {operationStringValue(*value)};
        break;
      case operation::ParamLocation::kVariable:
        variables[p.name] = **value;
        break;
      default:
        placeQuery(query, p, **value);
    }
  }
  if (!query.empty()) target += "?" + request::encodeQuery(query);

  request::BodySources sources{in.file_bytes, in.file_given, in.set, in.set_str, std::move(form), std::move(variables)};
  auto body = request::resolveOperationBody(sources, spec);
  if (!body) return Fail(body.error());
  if (has_body) QUARN_TRY(checkRequiredBodyFields(spec, *body));
  http::RequestPayload payload = toPayload(std::move(*body));

  http::Exchange exchange{.host = inv.host,
                          .method = spec.method,
                          .target = std::move(target),
                          .headers = std::move(headers),
                          .accept = spec.output.response_media_type,
                          .body = std::move(payload),
                          .options = inv.options};
  if (!std::holds_alternative<std::monostate>(exchange.body) && has_body && !spec.request_body->media_type.empty()) {
    exchange.headers["Content-Type"] = spec.request_body->media_type;
  }
  return exchange;
}

base::Result<InvokeResult> InvokeOperation(const http::Context& ctx, const InvocationInputs& in, const Invocation& inv) {
  auto exchange = resolveOperationRequest(in, inv);
  if (!exchange) return Fail(exchange.error());
  const operation::CommandSpec& spec = *inv.spec;
  if (inv.dry_run) {
    auto request = buildDryRunRequest(*exchange, spec);
    if (!request) return Fail(request.error());
    return InvokeResult{"", std::move(*request)};
  }
  if (inv.all && spec.output.pagination) {
    const Paging paging{.command = spec.group.empty() ? spec.use : spec.group + " " + spec.use,
                        .list_path = spec.output.list_path,
                        .max_pages = inv.max_pages,
                        .hint = *spec.output.pagination};
    auto merged = PaginateAll(ctx, *exchange, paging);
    if (!merged) return Fail(merged.error());
    return InvokeResult{std::move(*merged), std::nullopt};
  }
  auto first = http::Send(ctx, *exchange);
  if (!first) return Fail(first.error());
  const std::string location = first->header.Get("Location");
  if (inv.wait && first->status_code == 202 && !location.empty()) {
    auto done = PollUntilDone(ctx, *exchange, first->url, location);
    if (!done) return Fail(done.error());
    return InvokeResult{std::move(*done), std::nullopt};
  }
  return InvokeResult{std::move(first->body), std::nullopt};
}

}  // namespace quarn::runtime
