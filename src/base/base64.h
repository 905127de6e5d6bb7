// Standard base64 encoding.
#pragma once

#include <string>
#include <string_view>

namespace quarn::base {

/// `in` in the standard alphabet, padded with '=' to a multiple of four, on one line.
[[nodiscard]] std::string EncodeBase64(std::string_view in);

}  // namespace quarn::base
