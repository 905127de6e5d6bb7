#include "runtime/pagination.h"

#include <map>
#include <memory>

#include "base/json.h"
#include "runtime/progress.h"
#include "runtime/url_query.h"
#include "runtime/value_path.h"

namespace quarn::runtime {
namespace {

using base::Fail;

constexpr std::string_view kEndCursor = ".endCursor";

// The value at a dot path of a page that is a JSON object.
const nlohmann::json* valueAt(const nlohmann::json& page, std::string_view path) {
  if (path.empty() || !page.is_object()) return nullptr;
  return getNestedPath(page, parsePath(path));
}

std::string stringAt(const nlohmann::json& page, std::string_view path) {
  const nlohmann::json* value = valueAt(page, path);
  return value != nullptr && value->is_string() ? value->get<std::string>() : "";
}

std::optional<bool> boolAt(const nlohmann::json& page, std::string_view path) {
  const nlohmann::json* value = valueAt(page, path);
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

// The array of items in a page: at the list path of an object, else the page itself.
const nlohmann::json* itemsAt(const nlohmann::json& page, std::string_view list_path) {
  const nlohmann::json* array = &page;
  if (!list_path.empty()) array = page.is_object() ? getNestedPath(page, parsePath(list_path)) : nullptr;
  return array != nullptr && array->is_array() ? array : nullptr;
}

// `items` (an array, or null for none) alone, or placed at the list path of a fresh object.
base::Result<std::string> mergedDocument(nlohmann::json items, std::string_view list_path) {
  if (list_path.empty()) return base::WriteJsonCompact(items);
  nlohmann::json doc = nlohmann::json::object();
  auto set = setNestedPath(doc, parsePath(list_path), std::move(items));
  if (!set) return Fail(set.error());
  return base::WriteJsonCompact(doc);
}

std::string pageLine(int page, size_t items) {
  std::string line = "fetching page " + std::to_string(page);
  if (page > 1) line += ", " + std::to_string(items) + (items == 1 ? " item" : " items") + " so far";
  return line;
}

// The request after a page that had items, by the hint's strategy: false to stop.
base::Result<bool> advance(const PaginationHint& hint, const std::string& initial, const nlohmann::json& page,
                           size_t collected, std::string& path, RequestPayload& body) {
  if (hint.strategy == "offset") {
    path = setQueryParam(initial, hint.token_param, std::to_string(collected));
    return true;
  }
  if (hint.strategy == "cursor") {
    std::string token = stringAt(page, hint.token_field);
    if (token.empty()) return false;
    path = setQueryParam(initial, hint.token_param, token);
    return true;
  }
  if (hint.strategy == "body-cursor") {
    // "x.endCursor" names the cursor of a pair whose flag sits beside it at "x.hasNextPage".
    std::string_view base = hint.token_field;
    if (base.ends_with(kEndCursor)) base.remove_suffix(kEndCursor.size());
    if (boolAt(page, std::string(base) + ".hasNextPage") == false) return false;
    std::string token = stringAt(page, hint.token_field);
    if (token.empty()) return false;
    auto next = setBodyParam(body, hint.token_param, token);
    if (!next) return Fail(next.error());
    body = BodyBytes{std::move(*next)};
    return true;
  }
  return false;
}

}  // namespace

base::Result<std::string> PaginateAll(const Context& ctx, const std::string& host, const std::string& method,
                                      const std::string& target, const RequestPayload& body,
                                      const std::string& list_path, int max_pages, const HostOptions& options,
                                      const PaginationHint& hint) {
  return PaginateAll(ctx, host, method, target, body, list_path, max_pages, options, hint, PaginateHooks{});
}

base::Result<std::string> PaginateAll(const Context& ctx, const std::string& host, const std::string& method,
                                      const std::string& target, const RequestPayload& body,
                                      const std::string& list_path, int max_pages, const HostOptions& options,
                                      const PaginationHint& hint, const PaginateHooks& hooks) {
  const int budget = max_pages > 0 ? max_pages : kDefaultMaxPages;
  std::unique_ptr<ProgressSink> owned;
  ProgressLine progress(ChooseProgress(hooks.progress, options.debug, owned));

  std::string path = target;
  RequestPayload current = body;
  // Items stay parsed values from page to document: integers keep their exact digits.
  nlohmann::json items = nlohmann::json::array();
  for (int page = 1; page <= budget; ++page) {
    progress.Show(pageLine(page, items.size()));
    auto bytes = DoRaw(ctx, host, method, path, current, options);
    if (!bytes) return Fail(bytes.error());
    auto doc = base::ParseJson(*bytes);
    if (!doc) break;
    const nlohmann::json* found = itemsAt(*doc, list_path);
    if (found == nullptr || found->empty()) break;
    items.insert(items.end(), found->begin(), found->end());
    auto more = advance(hint, target, *doc, items.size(), path, current);
    if (!more) return Fail(more.error());
    if (!*more) break;
  }
  return mergedDocument(items.empty() ? nlohmann::json(nullptr) : std::move(items), list_path);
}

std::vector<std::string> extractItemsRaw(std::string_view page, std::string_view list_path) {
  auto doc = base::ParseJson(page);
  const nlohmann::json* array = doc ? itemsAt(*doc, list_path) : nullptr;
  if (array == nullptr) return {};
  std::vector<std::string> items;
  items.reserve(array->size());
  for (const nlohmann::json& item : *array) items.push_back(base::WriteJsonCompact(item));
  return items;
}

std::string extractJSONString(std::string_view page, std::string_view path) {
  auto doc = base::ParseJson(page);
  return doc ? stringAt(*doc, path) : "";
}

std::optional<bool> extractJSONBool(std::string_view page, std::string_view path) {
  auto doc = base::ParseJson(page);
  return doc ? boolAt(*doc, path) : std::nullopt;
}

std::string setQueryParam(std::string_view path, std::string_view name, std::string_view value) {
  size_t mark = path.find('?');
  std::string_view before = path.substr(0, mark);
  QueryValues values;
  if (mark != std::string_view::npos) values = parseQuery(path.substr(mark + 1)).value_or(QueryValues{});
  values[std::string(name)] = {std::string(value)};
  return std::string(before) + "?" + encodeQuery(values);
}

base::Result<std::string> setBodyParam(const RequestPayload& body, std::string_view path, std::string_view token) {
  if (path.empty()) return Fail("pagination token body path is empty");
  nlohmann::json doc;
  if (const auto* raw = std::get_if<BodyBytes>(&body)) {
    auto parsed = base::ParseJson(raw->bytes);
    if (!parsed) return Fail(base::Error::Prefix("pagination body is not JSON", parsed.error()));
    if (!parsed->is_object()) {
      return Fail(std::string("pagination body is not JSON: expected an object, found ") + parsed->type_name());
    }
    doc = std::move(*parsed);
  } else if (const auto* value = std::get_if<nlohmann::json>(&body); value != nullptr && value->is_object()) {
    doc = *value;
  } else if (const auto* ordered = std::get_if<nlohmann::ordered_json>(&body);
             ordered != nullptr && ordered->is_object()) {
    doc = nlohmann::json(*ordered);
  } else {
    return Fail("pagination body must be JSON");
  }
  auto set = setNestedPath(doc, parsePath(path), nlohmann::json(std::string(token)));
  if (!set) return Fail(set.error());
  return base::WriteJsonCompact(doc);
}

base::Result<std::string> buildMergedJSON(const std::vector<std::string>& items, std::string_view list_path) {
  nlohmann::json array = nullptr;
  if (!items.empty()) {
    array = nlohmann::json::array();
    for (const std::string& text : items) {
      auto item = base::ParseJson(text);
      if (!item) return Fail(base::Error::Prefix("merge pages", item.error()));
      array.push_back(std::move(*item));
    }
  }
  return mergedDocument(std::move(array), list_path);
}

}  // namespace quarn::runtime
