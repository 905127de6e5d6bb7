#include "base/sha256.h"

#include <dlfcn.h>
#include <openssl/evp.h>

#include <mutex>
#include <optional>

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

struct Loaded {
  CryptoApi api;
  std::optional<Error> error;
};

template <class F>
void resolve(void* lib, const char* name, F& slot, std::optional<Error>& error) {
  void* sym = ::dlsym(lib, name);
  if (sym == nullptr) {
    if (!error) error = Error::New(std::string("load libcrypto: missing symbol ") + name);
    return;
  }
  slot = reinterpret_cast<F>(sym);
}

// Opened only by the commands that hash: linking it would make every start-up pay for it.
Loaded load() {
  Loaded out;
  void* lib = ::dlopen("libcrypto.so.3", RTLD_LAZY | RTLD_LOCAL);
  if (lib == nullptr) {
    const char* why = ::dlerror();
    out.error = Error::New(std::string("load libcrypto: ") + (why != nullptr ? why : "unknown error"));
    return out;
  }
  resolve(lib, "EVP_sha256", out.api.sha256, out.error);
  resolve(lib, "EVP_MD_CTX_new", out.api.ctx_new, out.error);
  resolve(lib, "EVP_MD_CTX_free", out.api.ctx_free, out.error);
  resolve(lib, "EVP_DigestInit_ex", out.api.init, out.error);
  resolve(lib, "EVP_DigestUpdate", out.api.update, out.error);
  resolve(lib, "EVP_DigestFinal_ex", out.api.final, out.error);
  return out;
}

Result<const CryptoApi*> loadCrypto() {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = load(); });
  if (loaded.error) return Fail(*loaded.error);
  return &loaded.api;
}

}  // namespace

Result<std::string> Sha256Hex(std::span<const std::string_view> pieces) {
  auto api = loadCrypto();
  if (!api) return std::unexpected(api.error());
  const CryptoApi& c = **api;
  EVP_MD_CTX* ctx = c.ctx_new();
  if (ctx == nullptr) return Fail("sha-256: digest failed");
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  bool ok = c.init(ctx, c.sha256(), nullptr) == 1;
  for (std::string_view p : pieces) ok = ok && c.update(ctx, p.data(), p.size()) == 1;
  ok = ok && c.final(ctx, digest, &size) == 1;
  c.ctx_free(ctx);
  if (!ok) return Fail("sha-256: digest failed");
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

}  // namespace quarn::base
