#include "runtime/catalog_output.h"

namespace quarn::runtime {

nlohmann::ordered_json CatalogOutputJSON(const OutputHints& hints) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (!hints.list_path.empty()) out["list_path"] = hints.list_path;
  if (!hints.default_columns.empty()) out["default_columns"] = hints.default_columns;
  if (!hints.response_media_type.empty()) out["response_media_type"] = hints.response_media_type;
  if (hints.pagination) {
    const PaginationHint& p = *hints.pagination;
    nlohmann::ordered_json page;
    page["strategy"] = p.strategy;
    if (!p.token_param.empty()) page["token_param"] = p.token_param;
    if (!p.token_field.empty()) page["token_field"] = p.token_field;
    if (!p.limit_param.empty()) page["limit_param"] = p.limit_param;
    out["pagination"] = std::move(page);
  }
  if (hints.streaming) out["streaming"] = nlohmann::ordered_json{{"strategy", hints.streaming->strategy}};
  return out;
}

}  // namespace quarn::runtime
