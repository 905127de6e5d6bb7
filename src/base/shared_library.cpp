#include "base/shared_library.h"

#include <dlfcn.h>

namespace quarn::base {

Result<SharedLibrary> SharedLibrary::Open(const char* soname, std::string_view label) {
  void* handle = ::dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    return Fail("load " + std::string(label) + ": " + (why != nullptr ? why : "unknown error"));
  }
  return SharedLibrary(handle, std::string(label));
}

void* SharedLibrary::symbol(const char* name) {
  void* sym = ::dlsym(handle_, name);
  if (sym == nullptr && !missing_) missing_ = Error::New("load " + label_ + ": missing symbol " + name);
  return sym;
}

Status SharedLibrary::Check() const {
  if (missing_) return Fail(*missing_);
  return {};
}

}  // namespace quarn::base
