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
  /// Parses `text` into the storage; fails with a short reason ("not an integer").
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
/// Usage calls it "int"; it holds 64 bits all the same.
std::unique_ptr<Value> NewIntValue(int64_t* target);
std::unique_ptr<Value> NewInt64Value(int64_t* target);
std::unique_ptr<Value> NewFloat64Value(double* target);
/// Each occurrence appends one value; commas are not split.
std::unique_ptr<Value> NewStringArrayValue(std::vector<std::string>* target);
/// Each occurrence appends its comma-separated items (the first occurrence replaces the default).
std::unique_ptr<Value> NewStringSliceValue(std::vector<std::string>* target);
std::unique_ptr<Value> NewBoolSliceValue(std::vector<bool>* target);
std::unique_ptr<Value> NewInt64SliceValue(std::vector<int64_t>* target);
std::unique_ptr<Value> NewFloat64SliceValue(std::vector<double>* target);

/// Number and bool parsing shared with the runtime. Errors give only the reason ("not an
/// integer", "out of range", "not a number", "not true or false"): callers name the input.
base::Result<int64_t> ParseInt64(std::string_view text);
base::Result<double> ParseFloat64(std::string_view text);
base::Result<bool> ParseBool(std::string_view text);
/// The error of a value that a flag cannot take: `invalid value "x" for --limit: not an integer`.
base::Error InvalidValue(std::string_view text, std::string_view flag, std::string_view reason);
/// Shortest decimal text that reads back to `v` (used in flag defaults and usage).
std::string FormatFloat(double v);

}  // namespace quarn::cli
