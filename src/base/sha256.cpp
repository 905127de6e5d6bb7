#include "base/sha256.h"

#include <openssl/evp.h>

#include <utility>

#include "base/shared_library.h"

namespace quarn::base {
namespace {

struct CryptoApi {
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&EVP_MD_CTX_new) ctx_new = nullptr;
  decltype(&EVP_MD_CTX_free) ctx_free = nullptr;
  decltype(&EVP_DigestInit_ex) init = nullptr;
  decltype(&EVP_DigestUpdate) update = nullptr;
  decltype(&EVP_DigestFinal_ex) final = nullptr;
};

// Opened only by the commands that hash: linking it would make every start-up pay for it.
Status bindCrypto(SharedLibrary& lib, CryptoApi& api) {
  lib.Resolve("EVP_sha256", api.sha256);
  lib.Resolve("EVP_MD_CTX_new", api.ctx_new);
  lib.Resolve("EVP_MD_CTX_free", api.ctx_free);
  lib.Resolve("EVP_DigestInit_ex", api.init);
  lib.Resolve("EVP_DigestUpdate", api.update);
  lib.Resolve("EVP_DigestFinal_ex", api.final);
  return lib.Check();
}

}  // namespace

Result<Sha256> Sha256::New() {
  auto api = LoadOnce<CryptoApi>("libcrypto.so.3", "libcrypto", bindCrypto);
  if (!api) return std::unexpected(api.error());
  const CryptoApi& c = **api;
  EVP_MD_CTX* ctx = c.ctx_new();
  if (ctx == nullptr) return Fail("sha-256: digest failed");
  if (c.init(ctx, c.sha256(), nullptr) != 1) {
    c.ctx_free(ctx);
    return Fail("sha-256: digest failed");
  }
  return Sha256(&c, ctx);
}

Sha256::Sha256(Sha256&& other) noexcept : api_(other.api_), ctx_(std::exchange(other.ctx_, nullptr)) {}

Sha256::~Sha256() {
  if (ctx_ != nullptr) static_cast<const CryptoApi*>(api_)->ctx_free(static_cast<EVP_MD_CTX*>(ctx_));
}

Status Sha256::Update(std::string_view piece) {
  const auto& c = *static_cast<const CryptoApi*>(api_);
  if (ctx_ == nullptr || c.update(static_cast<EVP_MD_CTX*>(ctx_), piece.data(), piece.size()) != 1) {
    return Fail("sha-256: digest failed");
  }
  return {};
}

Result<std::string> Sha256::FinishHex() {
  const auto& c = *static_cast<const CryptoApi*>(api_);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const bool ok = ctx_ != nullptr && c.final(static_cast<EVP_MD_CTX*>(ctx_), digest, &size) == 1;
  if (ctx_ != nullptr) c.ctx_free(static_cast<EVP_MD_CTX*>(std::exchange(ctx_, nullptr)));
  if (!ok) return Fail("sha-256: digest failed");
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

Result<std::string> Sha256Hex(std::span<const std::string_view> pieces) {
  auto hash = Sha256::New();
  if (!hash) return std::unexpected(hash.error());
  for (std::string_view p : pieces) QUARN_TRY(hash->Update(p));
  return hash->FinishHex();
}

}  // namespace quarn::base
