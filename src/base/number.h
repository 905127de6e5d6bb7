// Reading a whole text as a decimal integer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>
#include <system_error>

namespace quarn::base {

/// `text` as a decimal integer: an optional '+' then what std::from_chars reads, nothing
/// else. Fails with std::errc::result_out_of_range past int64's limits, else
/// std::errc::invalid_argument.
[[nodiscard]] std::expected<int64_t, std::errc> ParseDecimalInt64(std::string_view text);

/// `text` as an unsigned decimal, digits only, failing as ParseDecimalInt64 does.
[[nodiscard]] std::expected<std::size_t, std::errc> ParseDecimalSize(std::string_view text);

}  // namespace quarn::base
