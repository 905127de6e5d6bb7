#include "runtime/pagination.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <new>
#include <span>

#include "base/json.h"
#include "base/json_reformat.h"
#include "base/json_text.h"
#include "base/value_path.h"
#include "http/client.h"
#include "operation/paging_strategy.h"
#include "request/url_query.h"
#include "runtime/progress.h"

namespace quarn::runtime {
namespace {

using base::Fail;

constexpr std::string_view kEndCursor = ".endCursor";

// Pages are read from their text: a page of hundreds of megabytes would take several times
// its size as a value tree. The functions below take a page that ParseJson would read.

std::string stringAt(std::string_view page, std::string_view path) {
  if (path.empty()) return "";
  const auto text = base::JsonTextAt(page, base::ParsePath(path));
  if (!text || !text->starts_with('"')) return "";
  auto value = base::ParseJson(*text);
  return value && value->is_string() ? value->get<std::string>() : "";
}

std::optional<bool> boolAt(std::string_view page, std::string_view path) {
  if (path.empty()) return std::nullopt;
  const auto text = base::JsonTextAt(page, base::ParsePath(path));
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

// What the merged document holds around the array of items: a fresh object with the list
// path set, written with null in place of the array. The array is the last value written
// at every level, so that null sits right before the closing brackets.
base::Result<std::pair<std::string, std::string>> mergedFrame(std::string_view list_path) {
  if (list_path.empty()) return std::pair<std::string, std::string>{};
  nlohmann::json doc = nlohmann::json::object();
  auto set = base::SetNestedPath(doc, base::ParsePath(list_path), nullptr);
  if (!set) return Fail(set.error());
  const std::string text = base::WriteJsonCompact(doc);
  const size_t closers = text.find_last_not_of("]}") + 1;
  return std::pair{text.substr(0, closers - 4), text.substr(closers)};
}

// `before`, the texts joined by commas, then `after`. Each text's memory goes back as soon
// as it is copied, so that the two never both hold everything.
std::string joinReleasing(std::string_view before, std::vector<std::string>& texts, std::string_view after) {
  size_t size = before.size() + texts.size() + after.size();
  for (const std::string& text : texts) size += text.size();
  std::string out;
  out.reserve(size);
  out += before;
  for (std::string& text : texts) {
    if (&text != &texts.front()) out += ',';
    out += text;
    std::string().swap(text);
  }
  out += after;
  return out;
}

std::string pageLine(int page, size_t items) {
  std::string line = "fetching page " + std::to_string(page);
  if (page > 1) line += ", " + std::to_string(items) + (items == 1 ? " item" : " items") + " so far";
  return line;
}

// The integer the first request gives parameter `name`, else `fallback`.
int64_t queryNumber(std::string_view target, std::string_view name, int64_t fallback) {
  const size_t mark = target.find('?');
  if (mark == std::string_view::npos || name.empty()) return fallback;
  const auto values = request::parseQuery(target.substr(mark + 1));
  if (!values) return fallback;
  const auto it = values->find(std::string(name));
  if (it == values->end() || it->second.empty()) return fallback;
  const std::string& text = it->second.front();
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size() ? n : fallback;
}

std::unexpected<base::Error> cannotPage(const Paging& paging, std::string_view why) {
  return Fail("--all cannot page " + paging.command + ": " + std::string(why));
}

// Where paging stands: what the next request sends, and what came so far.
struct Position {
  http::Exchange next;
  size_t items = 0;
  int pages = 0;
};

// The request after a page that had items, by the hint's strategy, derived from the first
// request's target: false to stop.
base::Result<bool> advance(const Paging& paging, std::string_view target, std::string_view page, Position& at) {
  const operation::PaginationHint& hint = paging.hint;
  switch (operation::ParsePagingStrategy(hint.strategy)) {
    case operation::PagingStrategy::kOffset: {
      const int64_t first = queryNumber(target, hint.token_param, 0);
      at.next.target = setQueryParam(target, hint.token_param, std::to_string(first + static_cast<int64_t>(at.items)));
      return true;
    }
    case operation::PagingStrategy::kPage: {
      const int64_t first = queryNumber(target, hint.token_param, 1);
      at.next.target = setQueryParam(target, hint.token_param, std::to_string(first + at.pages));
      return true;
    }
    case operation::PagingStrategy::kCursor: {
      std::string token = stringAt(page, hint.token_field);
      if (token.empty()) return false;
      if (hint.token_param.empty()) {
        return cannotPage(paging, "its answer names a next page (" + hint.token_field +
                                      ") but the operation has no parameter to ask for it");
      }
      at.next.target = setQueryParam(target, hint.token_param, token);
      return true;
    }
    case operation::PagingStrategy::kBodyCursor: {
      // "x.endCursor" names the cursor of a pair whose flag sits beside it at "x.hasNextPage".
      std::string_view base = hint.token_field;
      if (base.ends_with(kEndCursor)) base.remove_suffix(kEndCursor.size());
      if (boolAt(page, std::string(base) + ".hasNextPage") == false) return false;
      std::string token = stringAt(page, hint.token_field);
      if (token.empty()) return false;
      auto body = setBodyParam(at.next.body, hint.token_param, token);
      if (!body) return Fail(body.error());
      at.next.body = http::BodyBytes{std::move(*body)};
      return true;
    }
    case operation::PagingStrategy::kUnknown:
      break;
  }
  return false;
}

// A cursor list whose first page is as long as the limit asked for, yet names no next page,
// may go on: a server that leaves the token out says nothing either way.
std::string fullFirstPageNote(const operation::PaginationHint& hint, std::string_view target, size_t items) {
  if (operation::ParsePagingStrategy(hint.strategy) != operation::PagingStrategy::kCursor) return "";
  const int64_t limit = queryNumber(target, hint.limit_param, 0);
  if (limit <= 0 || items != static_cast<size_t>(limit)) return "";
  const std::string asked = hint.limit_param + "=" + std::to_string(limit);
  return "note: the answer named no further page, yet its " + std::to_string(items) + " items are as many as " +
         asked + " asked for: there may be more\n";
}

// "1 GiB", "512 MiB", or bytes for a budget under a MiB.
std::string budgetText(size_t bytes) {
  if (bytes >= (size_t{1} << 30) && bytes % (size_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes >= (size_t{1} << 20)) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

base::Result<std::string> PaginateAll(const http::Context& ctx, const http::Exchange& first, const Paging& paging,
                                      const PaginateHooks& hooks) {
  const int budget = paging.max_pages > 0 ? paging.max_pages : operation::kDefaultMaxPages;
  const http::HostOptions& options = first.options;
  // Each page's items are kept as one compact text, joined by commas: the merged document
  // then takes about the size of the data, not the several times that of parsed values.
  std::vector<std::string> pages;
  std::string note;
  Position at{first};
  try {
    {
      std::unique_ptr<ProgressSink> owned;
      ProgressLine progress(ChooseProgress(hooks.progress, options.debug, options.err, options.err_fd, owned));
      size_t held = 0;
      while (at.pages < budget) {
        progress.Show(pageLine(at.pages + 1, at.items));
        auto answer = http::Send(ctx, at.next);
        if (!answer) return Fail(answer.error());
        const std::string& bytes = answer->body;
        ++at.pages;
        std::optional<std::vector<std::string>> found = extractItemsRaw(bytes, paging.list_path);
        if (!found && at.pages == 1) {
          return cannotPage(paging, "its answer holds no list of items" +
                                        (paging.list_path.empty() ? "" : " at " + paging.list_path));
        }
        // A later page without items, also one that is not JSON, ends paging; the items so far stand.
        if (!found || found->empty()) break;
        at.items += found->size();
        pages.push_back(joinReleasing("", *found, ""));
        held += pages.back().size();
        if (held > hooks.memory_budget) {
          return Fail("the items of " + std::to_string(at.pages) + (at.pages == 1 ? " page" : " pages") +
                      " take more than the " + budgetText(hooks.memory_budget) +
                      " --all holds in memory (fetch fewer with --max-pages)");
        }
        if (at.pages == budget) break;
        auto more = advance(paging, first.target, bytes, at);
        if (!more) return Fail(more.error());
        if (!*more) {
          if (at.pages == 1) note = fullFirstPageNote(paging.hint, first.target, at.items);
          break;
        }
      }
    }
    // The progress line is gone by now, so the note stands on a line of its own.
    if (!note.empty() && options.err != nullptr) *options.err << note << std::flush;
    return buildMergedJSON(std::move(pages), paging.list_path);
  } catch (const std::bad_alloc&) {
    pages = {};
    return Fail("pages too large to hold in memory after " + std::to_string(at.pages) +
                " fetched (fetch fewer with --max-pages)");
  }
}

std::optional<std::vector<std::string>> extractItemsRaw(std::string_view page, std::string_view list_path) {
  // One pass checks the page and writes it compact with sorted keys, items included.
  const auto compact = base::ReformatJsonCompact(page);
  if (!compact) return std::nullopt;
  std::optional<std::string_view> array = *compact;
  if (!list_path.empty()) array = base::JsonTextAt(*compact, base::ParsePath(list_path));
  if (array == "null" && !list_path.empty()) return std::vector<std::string>{};
  const auto elements = array ? base::JsonArrayElements(*array) : std::nullopt;
  if (!elements) return std::nullopt;
  return std::vector<std::string>(elements->begin(), elements->end());
}

std::string extractJSONString(std::string_view page, std::string_view path) {
  return base::IsJsonDocument(page) ? stringAt(page, path) : "";
}

std::optional<bool> extractJSONBool(std::string_view page, std::string_view path) {
  return base::IsJsonDocument(page) ? boolAt(page, path) : std::nullopt;
}

std::string setQueryParam(std::string_view path, std::string_view name, std::string_view value) {
  size_t mark = path.find('?');
  std::string_view before = path.substr(0, mark);
  request::QueryValues values;
  if (mark != std::string_view::npos) values = request::parseQuery(path.substr(mark + 1)).value_or(request::QueryValues{});
  values[std::string(name)] = {std::string(value)};
  return std::string(before) + "?" + request::encodeQuery(values);
}

base::Result<std::string> setBodyParam(const http::RequestPayload& body, std::string_view path, std::string_view token) {
  if (path.empty()) return Fail("pagination token body path is empty");
  nlohmann::json doc;
  if (const auto* raw = std::get_if<http::BodyBytes>(&body)) {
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
  auto set = base::SetNestedPath(doc, base::ParsePath(path), nlohmann::json(std::string(token)));
  if (!set) return Fail(set.error());
  return base::WriteJsonCompact(doc);
}

base::Result<std::string> buildMergedJSON(std::vector<std::string> items, std::string_view list_path) {
  auto frame = mergedFrame(list_path);
  if (!frame) return Fail(frame.error());
  auto& [before, after] = *frame;
  if (items.empty()) return before + "null" + after;
  return joinReleasing(before + "[", items, "]" + after);
}

}  // namespace quarn::runtime
