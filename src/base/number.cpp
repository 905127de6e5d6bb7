#include "base/number.h"

#include <charconv>

namespace quarn::base {
namespace {

template <class T>
std::expected<T, std::errc> parseWhole(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size() || text.empty()) return std::unexpected(std::errc::invalid_argument);
  if (ec != std::errc()) return std::unexpected(ec);
  return value;
}

}  // namespace

std::expected<int64_t, std::errc> ParseDecimalInt64(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  return parseWhole<int64_t>(text);
}

std::expected<std::size_t, std::errc> ParseDecimalSize(std::string_view text) { return parseWhole<std::size_t>(text); }

}  // namespace quarn::base
