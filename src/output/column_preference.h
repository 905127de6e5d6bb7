// The column names a table shows first when the response does not name its own; shared by the
// table renderer and the generator, which bakes default columns from the same order.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quarn::output {

inline constexpr std::array<std::string_view, 19> kPreferredColumns = {
    "metadata.name",   "name",         "metadata.namespace", "namespace",
    "status.phase",    "phase",        "status.ready",       "kind",
    "type",            "spec.provider", "spec.region",       "status.version",
    "spec.version",    "metadata.creationTimestamp",         "creationTimestamp",
    "id",              "uid",          "uuid",               "modelName",
};

/// At most this many columns are picked automatically.
inline constexpr std::size_t kMaxPickedColumns = 6;

}  // namespace quarn::output
