// Fetching every page of a list operation and merging the items into one document.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "http/body.h"
#include "http/context.h"
#include "operation/command_spec.h"
#include "operation/operation_command.h"

namespace quarn::http {
struct Exchange;
}  // namespace quarn::http

namespace quarn::runtime {

class ProgressSink;

/// The most bytes of items --all holds before it writes them: past it paging stops with an
/// error rather than let the machine swap or the allocator fail.
inline constexpr size_t kPagingMemoryBudget = size_t{1} << 30;

/// Seams of PaginateAll; the defaults are the real ones.
struct PaginateHooks {
  /// Receives "fetching page N, M items so far"; nullptr: options.err when standard
  /// error is a terminal. No progress at all when options.debug is set.
  ProgressSink* progress = nullptr;
  size_t memory_budget = kPagingMemoryBudget;
};

/// How to page through a list operation.
struct Paging {
  /// The command, as errors name it ("dashboard list-dashboards-v2").
  std::string command;
  std::string list_path;
  /// Pages fetched at most; 0 or less means operation::kDefaultMaxPages.
  int max_pages = 0;
  operation::PaginationHint hint;
};

/// Sends `first`, the first page's exchange, and derives every later one from it, fetching
/// pages one after another by the hint's strategy until a page has no items, the
/// next token is missing, hasNextPage is false or max_pages pages were fetched:
///   "offset"       token_param counts the items received, from the first request's value (else 0);
///   "page"         token_param numbers the pages, from the first request's value (else 1);
///   "cursor"       token_param carries the string at token_field;
///   "body-cursor"  the request body carries it at token_param (hasNextPage beside an
///                  ".endCursor" field stops it);
///   any other      the first page stands.
/// Returns the items of all pages as compact JSON: an array, or an object holding it at
/// `list_path`; null in place of the array when no page had items. Fails, having printed
/// nothing, with "--all cannot page <command>: its answer holds no list of items[ at <path>]"
/// when the first page is not JSON, or not an array without a list path, or holds neither an
/// array nor null at it; and with "--all cannot page <command>: its answer names a next page
/// (<field>) but the operation has no parameter to ask for it" for a cursor without a token
/// parameter. A later page without a list ends paging, keeping the items before it. When a
/// cursor's first page names no next page yet holds as many items as the limit parameter of
/// the first request asked for, a note says so on options.err.
/// A failed page returns its error unchanged (an HTTPError for a non-2xx status); so do the
/// errors of setBodyParam and of placing the array at `list_path`. Items are kept as text,
/// near the size of the data; past the memory budget, fails with "the items of N pages take
/// more than the 1 GiB --all holds in memory (fetch fewer with --max-pages)", and when memory
/// runs out before it, with "pages too large to hold in memory after N fetched (fetch fewer
/// with --max-pages)".
base::Result<std::string> PaginateAll(const http::Context& ctx, const http::Exchange& first, const Paging& paging,
                                      const PaginateHooks& hooks = {});

/// The elements of the array at `list_path` in a page (the page itself when the path is
/// empty), each re-encoded as compact JSON with object keys in ascending order and integers
/// in their exact digits; none for a null there. nullopt when the page is not JSON or holds
/// neither an array nor null there.
std::optional<std::vector<std::string>> extractItemsRaw(std::string_view page, std::string_view list_path);

/// The string at a dot path of a page that is a JSON object; "" when the path is empty or
/// nothing, or something other than a string, is there.
std::string extractJSONString(std::string_view page, std::string_view path);

/// The boolean at a dot path of a page that is a JSON object; nullopt when there is none.
std::optional<bool> extractJSONBool(std::string_view page, std::string_view path);

/// `path` with its query parameter `name` set to the single `value`. The other
/// parameters are kept (an unreadable query is dropped), names are written in ascending
/// order and values escaped as query components.
std::string setQueryParam(std::string_view path, std::string_view name, std::string_view value);

/// The request body as compact JSON with the string `token` written at the dot path
/// `path`. Fails with "pagination token body path is empty", "pagination body is not
/// JSON: ..." (bytes that are not a JSON object), "pagination body must be JSON" (no body,
/// a form, a JSON value that is not an object) or the path writer's own message.
base::Result<std::string> setBodyParam(const http::RequestPayload& body, std::string_view path, std::string_view token);

/// The merged document: the items written unchanged as a JSON array (null when there are
/// none), placed at `list_path` inside otherwise empty objects when the path is set. Each
/// text is an item as extractItemsRaw gives it, or several joined by commas (PaginateAll
/// keeps a page's items so); its memory is released once it is copied. Fails with the path
/// writer's message.
base::Result<std::string> buildMergedJSON(std::vector<std::string> items, std::string_view list_path);

}  // namespace quarn::runtime
