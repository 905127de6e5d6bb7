// SHA-256 digests, computed by libcrypto, which is opened on first use.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quarn::base {

/// The SHA-256 digest of the pieces fed one after another, as 64 lower-case hexadecimal
/// digits. Fails with "load libcrypto: <reason>" when the library cannot be opened, and
/// with "sha-256: digest failed" when it refuses the work.
[[nodiscard]] Result<std::string> Sha256Hex(std::span<const std::string_view> pieces);

}  // namespace quarn::base
