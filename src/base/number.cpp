#include "base/number.h"

#include <charconv>

namespace quarn::base {

std::expected<int64_t, std::errc> ParseDecimalInt64(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size() || text.empty()) return std::unexpected(std::errc::invalid_argument);
  if (ec != std::errc()) return std::unexpected(ec);
  return value;
}

}  // namespace quarn::base
