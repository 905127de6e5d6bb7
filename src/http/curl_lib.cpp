#include "http/curl_lib.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>

namespace quarn::http {
namespace {

struct Loaded {
  CurlApi api{};
  std::optional<base::Error> error;
};

template <class F>
void resolve(void* lib, const char* name, F& slot, std::optional<base::Error>& error) {
  void* sym = ::dlsym(lib, name);
  if (sym == nullptr) {
    if (!error) error = base::Error::New(std::string("load libcurl: missing symbol ") + name);
    return;
  }
  slot = reinterpret_cast<F>(sym);
}

Loaded load() {
  Loaded out;
  // Lazy: functions of libcurl's dependencies that a run never calls are never bound.
  void* lib = ::dlopen("libcurl.so.4", RTLD_LAZY | RTLD_LOCAL);
  if (lib == nullptr) {
    const char* why = ::dlerror();
    out.error = base::Error::New(std::string("load libcurl: ") + (why != nullptr ? why : "unknown error"));
    return out;
  }
  CurlApi& a = out.api;
  auto& e = out.error;
  resolve(lib, "curl_global_init", a.global_init, e);
  resolve(lib, "curl_easy_init", a.easy_init, e);
  resolve(lib, "curl_easy_setopt", a.easy_setopt, e);
  resolve(lib, "curl_easy_perform", a.easy_perform, e);
  resolve(lib, "curl_easy_getinfo", a.easy_getinfo, e);
  resolve(lib, "curl_easy_cleanup", a.easy_cleanup, e);
  resolve(lib, "curl_easy_strerror", a.easy_strerror, e);
  resolve(lib, "curl_slist_append", a.slist_append, e);
  resolve(lib, "curl_slist_free_all", a.slist_free_all, e);
  resolve(lib, "curl_url", a.url, e);
  resolve(lib, "curl_url_set", a.url_set, e);
  resolve(lib, "curl_url_get", a.url_get, e);
  resolve(lib, "curl_url_cleanup", a.url_cleanup, e);
  resolve(lib, "curl_url_strerror", a.url_strerror, e);
  resolve(lib, "curl_free", a.free, e);
  if (e) return out;
  // The library stays loaded for the life of the process.
  if (CURLcode rc = a.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
    out.error = base::Error::New("load libcurl: global init failed (code " + std::to_string(rc) + ")");
  }
  return out;
}

}  // namespace

base::Result<const CurlApi*> LoadCurl() {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = load(); });
  if (loaded.error) return base::Fail(*loaded.error);
  return &loaded.api;
}

base::Result<CurlEasy> CurlEasy::Create() {
  auto api = LoadCurl();
  if (!api) return std::unexpected(api.error());
  CURL* handle = (*api)->easy_init();
  if (handle == nullptr) return base::Fail("curl: cannot create a transfer handle");
  return CurlEasy(*api, handle);
}

CurlEasy::~CurlEasy() {
  if (handle_ != nullptr) api_->easy_cleanup(handle_);
}

bool CurlHeaderList::Append(const std::string& line) {
  curl_slist* next = api_->slist_append(list_, line.c_str());
  if (next == nullptr) return false;
  list_ = next;
  return true;
}

base::Result<CurlURL> CurlURL::Create() {
  auto api = LoadCurl();
  if (!api) return std::unexpected(api.error());
  CURLU* handle = (*api)->url();
  if (handle == nullptr) return base::Fail("curl: cannot create a url handle");
  return CurlURL(*api, handle);
}

CurlURL::~CurlURL() {
  if (handle_ != nullptr) api_->url_cleanup(handle_);
}

std::pair<std::string, CURLUcode> CurlURL::Part(CURLUPart part, unsigned int flags) const {
  char* text = nullptr;
  CURLUcode rc = api_->url_get(handle_, part, &text, flags);
  if (rc != CURLUE_OK || text == nullptr) return {std::string(), rc};
  std::string out(text);
  api_->free(text);
  return {std::move(out), rc};
}

}  // namespace quarn::http
