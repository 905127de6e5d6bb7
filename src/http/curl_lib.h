// libcurl loaded on first use through dlopen, behind small typed handles.
#pragma once

// The header supplies types and constants only: nothing links against libcurl, so the
// process does not pay for loading it (and its TLS libraries) unless it talks HTTP.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <string>
#include <type_traits>
#include <utility>

#include "base/error.h"

namespace quarn::http {

/// The libcurl entry points we call, resolved with dlsym.
struct CurlApi {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  CURLU* (*url)();
  CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int);
  CURLUcode (*url_get)(CURLU*, CURLUPart, char**, unsigned int);
  void (*url_cleanup)(CURLU*);
  const char* (*url_strerror)(CURLUcode);
  void (*free)(void*);
};

/// Loads libcurl.so.4 and initialises it, once per process. Later calls return the same
/// table, or the same "load libcurl: ..." error.
base::Result<const CurlApi*> LoadCurl();

/// An easy handle, cleaned up on destruction. One per exchange.
class CurlEasy {
 public:
  /// A fresh handle; fails when libcurl cannot be loaded or initialised.
  static base::Result<CurlEasy> Create();
  CurlEasy(CurlEasy&& other) noexcept
      : api_(other.api_), handle_(std::exchange(other.handle_, nullptr)) {}
  CurlEasy& operator=(CurlEasy&&) = delete;
  ~CurlEasy();

  CURLcode Set(CURLoption option, long value) { return api_->easy_setopt(handle_, option, value); }
  /// Object and function pointers (strings, user data, callbacks).
  template <class P>
    requires std::is_pointer_v<P>
  CURLcode Set(CURLoption option, P value) {
    return api_->easy_setopt(handle_, option, value);
  }
  CURLcode SetOffset(CURLoption option, curl_off_t value) { return api_->easy_setopt(handle_, option, value); }
  CURLcode Perform() { return api_->easy_perform(handle_); }
  template <class T>
  CURLcode Info(CURLINFO info, T* out) {
    return api_->easy_getinfo(handle_, info, out);
  }
  [[nodiscard]] std::string StrError(CURLcode code) const { return api_->easy_strerror(code); }
  [[nodiscard]] const CurlApi& Api() const { return *api_; }

 private:
  CurlEasy(const CurlApi* api, CURL* handle) : api_(api), handle_(handle) {}
  const CurlApi* api_;
  CURL* handle_;
};

/// A header list for CURLOPT_HTTPHEADER, freed on destruction.
class CurlHeaderList {
 public:
  explicit CurlHeaderList(const CurlApi& api) : api_(&api) {}
  CurlHeaderList(const CurlHeaderList&) = delete;
  CurlHeaderList& operator=(const CurlHeaderList&) = delete;
  ~CurlHeaderList() {
    if (list_ != nullptr) api_->slist_free_all(list_);
  }
  /// Appends one "Name: value" line; false when out of memory.
  bool Append(const std::string& line);
  [[nodiscard]] curl_slist* Get() const { return list_; }

 private:
  const CurlApi* api_;
  curl_slist* list_ = nullptr;
};

/// A parsed URL handle (libcurl's URL API), cleaned up on destruction.
class CurlURL {
 public:
  static base::Result<CurlURL> Create();
  CurlURL(CurlURL&& other) noexcept : api_(other.api_), handle_(std::exchange(other.handle_, nullptr)) {}
  CurlURL& operator=(CurlURL&&) = delete;
  ~CurlURL();

  /// Sets the whole URL; a relative reference is resolved against the URL already held.
  CURLUcode SetURL(const std::string& url, unsigned int flags = 0) {
    return api_->url_set(handle_, CURLUPART_URL, url.c_str(), flags);
  }
  /// Removes one part (user, password, fragment, ...).
  CURLUcode Clear(CURLUPart part) { return api_->url_set(handle_, part, nullptr, 0); }
  /// libcurl's text for a URL API code ("Bad IPv6 address").
  [[nodiscard]] std::string StrError(CURLUcode code) const { return api_->url_strerror(code); }
  /// One part of the URL as text; "" with the error code when it is absent.
  std::pair<std::string, CURLUcode> Part(CURLUPart part, unsigned int flags = 0) const;

 private:
  CurlURL(const CurlApi* api, CURLU* handle) : api_(api), handle_(handle) {}
  const CurlApi* api_;
  CURLU* handle_;
};

}  // namespace quarn::http
