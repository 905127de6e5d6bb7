// Page merging for --all: the first line is the list path, the rest one page. The items taken
// from the page, merged, form one JSON document holding exactly those items at the path.
#include <string>
#include <vector>

#include "base/json.h"
#include "base/utf8.h"
#include "base/value_path.h"
#include "fuzz_input.h"
#include "runtime/pagination.h"

using namespace quarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [list_path, page] = fuzz::FirstLine(fuzz::Text(data, size));
  (void)runtime::extractJSONString(page, list_path);
  (void)runtime::extractJSONBool(page, list_path);
  (void)runtime::setQueryParam(page, list_path, "token");

  std::vector<std::string> items = runtime::extractItemsRaw(page, list_path).value_or(std::vector<std::string>{});
  const size_t count = items.size();
  for (const std::string& item : items) {
    auto doc = base::ParseJson(item);
    fuzz::Check(doc.has_value() && base::WriteJsonCompact(*doc) == item, "an item is compact JSON as the writer writes it",
                item);
  }
  auto merged = runtime::buildMergedJSON(std::move(items), list_path);
  // A list path comes from the operation table, in UTF-8; other bytes are written as U+FFFD,
  // and the path no longer names the key.
  if (!merged || !base::IsValidUtf8(list_path)) return 0;
  auto doc = base::ParseJson(*merged);
  fuzz::Check(doc.has_value(), "the merged document is JSON", *merged);
  const nlohmann::json* list = list_path.empty() ? &*doc : base::FindPath(*doc, list_path, base::PathSyntax::kIndexed);
  fuzz::Check(list != nullptr, "the merged items are at the list path", *merged);
  fuzz::Check(count == 0 ? list->is_null() : list->is_array() && list->size() == count,
              "the merged array holds every item", *merged);
  return 0;
}
