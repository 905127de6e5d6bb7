// Shared libraries opened on first use, so a command that never needs one never loads it.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quarn::base {

/// An opened shared library (it stays loaded for the life of the process) and the first
/// failure met while taking symbols from it.
class SharedLibrary {
 public:
  /// Opens `soname` lazily and locally: functions of its dependencies that a run never
  /// calls are never bound. `label` names it in messages. Fails with "load <label>: <reason>".
  static Result<SharedLibrary> Open(const char* soname, std::string_view label);

  /// Sets `slot` to the function `name`; a missing one is remembered for Check().
  template <class F>
  void Resolve(const char* name, F& slot) {
    slot = reinterpret_cast<F>(symbol(name));
  }
  /// "load <label>: missing symbol <name>" for the first symbol Resolve did not find.
  [[nodiscard]] Status Check() const;

 private:
  SharedLibrary(void* handle, std::string label) : handle_(handle), label_(std::move(label)) {}
  void* symbol(const char* name);

  void* handle_;
  std::string label_;
  std::optional<Error> missing_;
};

/// The function table `Api` of `soname`, filled by `bind` (which resolves its symbols and
/// returns Check() or a failure of its own) on the first call; every later call returns what
/// the first one did, so the library is opened at most once per process.
template <class Api>
Result<const Api*> LoadOnce(const char* soname, std::string_view label, Status (*bind)(SharedLibrary&, Api&)) {
  static std::once_flag once;
  static Api api{};
  static std::optional<Error> error;
  std::call_once(once, [&] {
    auto lib = SharedLibrary::Open(soname, label);
    if (!lib) {
      error = lib.error();
    } else if (auto bound = bind(*lib, api); !bound) {
      error = bound.error();
    }
  });
  if (error) return Fail(*error);
  return &api;
}

}  // namespace quarn::base
