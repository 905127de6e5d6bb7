// How a response is read, as the catalog and the dry run publish it.
#pragma once

#include <nlohmann/json.hpp>

#include "runtime/command_spec.h"

namespace quarn::runtime {

/// list_path, default_columns, response_media_type, pagination, streaming; each left out
/// when empty or absent.
nlohmann::ordered_json CatalogOutputJSON(const OutputHints& hints);

}  // namespace quarn::runtime
