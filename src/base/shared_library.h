// Shared libraries opened on first use, so a command that never needs one never loads it.
#pragma once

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

}  // namespace quarn::base
