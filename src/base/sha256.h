// SHA-256 digests, computed by libcrypto, which is opened on first use.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quarn::base {

/// A SHA-256 computation fed piece by piece, for data that arrives as a stream.
class Sha256 {
 public:
  /// A fresh computation. Fails with "load libcrypto: <reason>" when the library cannot be
  /// opened, and with "sha-256: digest failed" when it refuses the work.
  [[nodiscard]] static Result<Sha256> New();
  Sha256(Sha256&& other) noexcept;
  Sha256& operator=(Sha256&&) = delete;
  ~Sha256();

  /// Adds the next piece. Fails with "sha-256: digest failed".
  [[nodiscard]] Status Update(std::string_view piece);
  /// The digest of everything added, as 64 lower-case hexadecimal digits; the computation
  /// is spent afterwards. Fails with "sha-256: digest failed".
  [[nodiscard]] Result<std::string> FinishHex();

 private:
  Sha256(const void* api, void* ctx) : api_(api), ctx_(ctx) {}
  const void* api_;
  void* ctx_;
};

/// The SHA-256 digest of the pieces fed one after another, as 64 lower-case hexadecimal
/// digits. Fails with "load libcrypto: <reason>" when the library cannot be opened, and
/// with "sha-256: digest failed" when it refuses the work.
[[nodiscard]] Result<std::string> Sha256Hex(std::span<const std::string_view> pieces);

}  // namespace quarn::base
