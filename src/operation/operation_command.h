// A generated leaf command: its record, the parameter values, the control flags.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "cli/command.h"
#include "operation/command_spec.h"

namespace quarn::operation {

/// Typed storage of one parameter's flag.
using ParamValue = std::variant<std::string, bool, int64_t, double, std::vector<std::string>, std::vector<bool>,
                                std::vector<int64_t>, std::vector<double>>;

/// Parameter name -> the storage its flag writes into. Addresses stay stable.
class ValueTable {
 public:
  template <class T>
  T& Add(const std::string& name, T initial) {
    auto& slot = values_[name];
    slot = std::make_unique<ParamValue>(std::move(initial));
    return std::get<T>(*slot);
  }
  [[nodiscard]] const ParamValue* Find(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : it->second.get();
  }
  [[nodiscard]] ParamValue* Find(const std::string& name) {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : it->second.get();
  }

 private:
  std::map<std::string, std::unique_ptr<ParamValue>> values_;
};

/// The pages --all fetches unless --max-pages says otherwise.
inline constexpr int kDefaultMaxPages = 100;

/// Storage and final names of the control flags; storage exists even for unregistered flags.
struct ControlFlags {
  std::string file;
  std::string file_flag = "file";
  std::vector<std::string> set;
  std::vector<std::string> set_str;
  bool dry_run = false;
  std::string dry_run_flag = "dry-run";
  bool all = false;
  int64_t max_pages = kDefaultMaxPages;
  bool wait = false;
  /// The jq program, and the name of the control flag taking it; that name stays empty (and
  /// the root's flag serves) unless a parameter has taken the root flag's name.
  std::string jq;
  std::string jq_flag;
};

class OperationCommand final : public cli::Command {
 public:
  /// `spec` must outlive the command: a module's table lives for the process, and a derived
  /// record is kept alive by the command it was built for.
  explicit OperationCommand(const CommandSpec& spec) : spec_(&spec) {}
  [[nodiscard]] const CommandSpec& Spec() const { return *spec_; }
  // The storage is filled in when the flags are registered, which happens on first use.
  [[nodiscard]] ValueTable& Values() {
    (void)Flags();
    return values_;
  }
  [[nodiscard]] const ValueTable& Values() const {
    (void)Flags();
    return values_;
  }
  [[nodiscard]] ControlFlags& Control() {
    (void)Flags();
    return control_;
  }
  [[nodiscard]] const ControlFlags& Control() const {
    (void)Flags();
    return control_;
  }

 private:
  const CommandSpec* spec_;
  ValueTable values_;
  ControlFlags control_;
};

}  // namespace quarn::operation
