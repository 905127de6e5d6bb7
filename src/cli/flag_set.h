// An ordered set of flags with long names, one-letter shorthands and usage rendering.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flag_value.h"

namespace quarn::cli {

struct Flag {
  std::string name;
  std::string shorthand;  // one character or empty
  std::string usage;
  std::unique_ptr<Value> value;
  std::string default_value;  // String() of the value when registered
  bool changed = false;       // given on the command line
  bool hidden = false;
  std::string deprecated;  // non-empty: usable, with this notice
  bool required = false;   // checked by the framework before running
};

class FlagSet {
 public:
  FlagSet() = default;
  FlagSet(const FlagSet&) = delete;
  FlagSet& operator=(const FlagSet&) = delete;

  /// Registers a flag; the value's current content becomes its default.
  Flag& Add(std::string name, std::string shorthand, std::string usage, std::unique_ptr<Value> value);

  Flag& String(std::string name, std::string shorthand, std::string def, std::string usage, std::string* target);
  Flag& Bool(std::string name, std::string shorthand, bool def, std::string usage, bool* target);
  Flag& Int(std::string name, std::string shorthand, int64_t def, std::string usage, int64_t* target);
  Flag& Int64(std::string name, std::string shorthand, int64_t def, std::string usage, int64_t* target);
  Flag& Float64(std::string name, std::string shorthand, double def, std::string usage, double* target);
  Flag& StringArray(std::string name, std::string shorthand, std::string usage, std::vector<std::string>* target);
  Flag& StringSlice(std::string name, std::string shorthand, std::string usage, std::vector<std::string>* target);
  Flag& BoolSlice(std::string name, std::string shorthand, std::string usage, std::vector<bool>* target);
  Flag& Int64Slice(std::string name, std::string shorthand, std::string usage, std::vector<int64_t>* target);
  Flag& Float64Slice(std::string name, std::string shorthand, std::string usage, std::vector<double>* target);

  [[nodiscard]] Flag* Lookup(std::string_view name) const;
  [[nodiscard]] Flag* LookupShorthand(char c) const;
  [[nodiscard]] bool Empty() const { return flags_.empty(); }
  /// Flags in registration order.
  [[nodiscard]] const std::vector<std::unique_ptr<Flag>>& Flags() const { return flags_; }
  /// Visible flags sorted by name, as usage lists them.
  [[nodiscard]] std::vector<const Flag*> Visible() const;

  /// Usage lines for the given flags: shorthand, name, type word, aligned help and default.
  static std::string Usages(const std::vector<const Flag*>& flags);

 private:
  std::vector<std::unique_ptr<Flag>> flags_;
  std::map<std::string, Flag*, std::less<>> by_name_;
};

}  // namespace quarn::cli
