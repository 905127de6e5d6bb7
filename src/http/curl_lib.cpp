#include "http/curl_lib.h"

#include <string>

#include "base/shared_library.h"

namespace quarn::http {
namespace {

base::Status bindCurl(base::SharedLibrary& lib, CurlApi& a) {
  lib.Resolve("curl_global_init", a.global_init);
  lib.Resolve("curl_easy_init", a.easy_init);
  lib.Resolve("curl_easy_setopt", a.easy_setopt);
  lib.Resolve("curl_easy_perform", a.easy_perform);
  lib.Resolve("curl_easy_getinfo", a.easy_getinfo);
  lib.Resolve("curl_easy_cleanup", a.easy_cleanup);
  lib.Resolve("curl_easy_strerror", a.easy_strerror);
  lib.Resolve("curl_slist_append", a.slist_append);
  lib.Resolve("curl_slist_free_all", a.slist_free_all);
  lib.Resolve("curl_url", a.url);
  lib.Resolve("curl_url_set", a.url_set);
  lib.Resolve("curl_url_get", a.url_get);
  lib.Resolve("curl_url_cleanup", a.url_cleanup);
  lib.Resolve("curl_url_strerror", a.url_strerror);
  lib.Resolve("curl_free", a.free);
  QUARN_TRY(lib.Check());
  // The library stays loaded for the life of the process.
  if (CURLcode rc = a.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
    return base::Fail("load libcurl: global init failed (code " + std::to_string(rc) + ")");
  }
  return {};
}

}  // namespace

base::Result<const CurlApi*> LoadCurl() { return base::LoadOnce<CurlApi>("libcurl.so.4", "libcurl", bindCurl); }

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
