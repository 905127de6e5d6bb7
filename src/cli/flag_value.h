// Typed flag storage behind one interface: set from text, print as text, report a type name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quarn::cli {

/// The value behind a flag. Set is called once per occurrence on the command line.
class Value {
 public:
  virtual ~Value() = default;
  [[nodiscard]] virtual std::string String() const = 0;
  /// Parses `text` into the storage; fails with a short reason ("invalid syntax").
  virtual base::Status Set(std::string_view text) = 0;
  /// The type word shown in usage ("string", "int64", "strings", ...).
  [[nodiscard]] virtual std::string Type() const = 0;
  /// Bool flags take no argument: `--flag` means true.
  [[nodiscard]] virtual bool IsBool() const { return false; }
  /// Repeatable flags may be given more than once and still complete.
  [[nodiscard]] virtual bool IsRepeatable() const { return false; }
};

std::unique_ptr<Value> NewStringValue(std::string* target);
std::unique_ptr<Value> NewBoolValue(bool* target);
std::unique_ptr<Value> NewIntValue(int* target);
std::unique_ptr<Value> NewInt64Value(int64_t* target);
std::unique_ptr<Value> NewFloat64Value(double* target);
/// Each occurrence appends one value; commas are not split.
std::unique_ptr<Value> NewStringArrayValue(std::vector<std::string>* target);
/// Each occurrence appends its comma-separated items (the first occurrence replaces the default).
std::unique_ptr<Value> NewStringSliceValue(std::vector<std::string>* target);
std::unique_ptr<Value> NewBoolSliceValue(std::vector<bool>* target);
std::unique_ptr<Value> NewInt64SliceValue(std::vector<int64_t>* target);
std::unique_ptr<Value> NewFloat64SliceValue(std::vector<double>* target);

/// Number and bool parsing shared with the runtime; errors read like
/// `strconv.ParseInt: parsing "x": invalid syntax`.
base::Result<int64_t> ParseInt64(std::string_view text);
base::Result<double> ParseFloat64(std::string_view text);
base::Result<bool> ParseBool(std::string_view text);
/// Shortest decimal text that reads back to `v` (used in flag defaults and usage).
std::string FormatFloat(double v);

}  // namespace quarn::cli
