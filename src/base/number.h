// Reading a whole text as a decimal integer.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <system_error>

namespace quarn::base {

/// `text` as a decimal integer: an optional '+' then what std::from_chars reads, nothing
/// else. Fails with std::errc::result_out_of_range past int64's limits, else
/// std::errc::invalid_argument.
[[nodiscard]] std::expected<int64_t, std::errc> ParseDecimalInt64(std::string_view text);

}  // namespace quarn::base
