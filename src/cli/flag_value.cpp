#include "cli/flag_value.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/number.h"
#include "base/text.h"

namespace quarn::cli {
namespace {

using base::Fail;

constexpr std::string_view kOutOfRange = "out of range";

std::vector<std::string> splitCommas(std::string_view text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    out.emplace_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

template <class T>
std::string joinList(const std::vector<T>& items, auto&& format) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ",";
    out += format(items[i]);
  }
  return out + "]";
}

class StringValue final : public Value {
 public:
  explicit StringValue(std::string* t) : t_(t) {}
  std::string String() const override { return *t_; }
  base::Status Set(std::string_view text) override { return t_->assign(text), base::Status{}; }
  std::string Type() const override { return "string"; }

 private:
  std::string* t_;
};

class BoolValue final : public Value {
 public:
  explicit BoolValue(bool* t) : t_(t) {}
  std::string String() const override { return *t_ ? "true" : "false"; }
  base::Status Set(std::string_view text) override {
    auto v = ParseBool(text);
    if (!v) return Fail(v.error());
    *t_ = *v;
    return {};
  }
  std::string Type() const override { return "bool"; }
  bool IsBool() const override { return true; }

 private:
  bool* t_;
};

// "int" and "int64" differ only in the word usage shows: both hold 64 bits, as counts of pages
// or items may exceed 32.
class Int64Value final : public Value {
 public:
  Int64Value(int64_t* t, std::string type) : t_(t), type_(std::move(type)) {}
  std::string String() const override { return std::to_string(*t_); }
  base::Status Set(std::string_view text) override {
    auto v = ParseInt64(text);
    if (!v) return Fail(v.error());
    *t_ = *v;
    return {};
  }
  std::string Type() const override { return type_; }

 private:
  int64_t* t_;
  std::string type_;
};

class Float64Value final : public Value {
 public:
  explicit Float64Value(double* t) : t_(t) {}
  std::string String() const override { return FormatFloat(*t_); }
  base::Status Set(std::string_view text) override {
    auto v = ParseFloat64(text);
    if (!v) return Fail(v.error());
    *t_ = *v;
    return {};
  }
  std::string Type() const override { return "float64"; }

 private:
  double* t_;
};

class StringArrayValue final : public Value {
 public:
  explicit StringArrayValue(std::vector<std::string>* t) : t_(t) {}
  std::string String() const override {
    return joinList(*t_, [](const std::string& s) { return s; });
  }
  base::Status Set(std::string_view text) override {
    if (!changed_) t_->clear();
    changed_ = true;
    t_->emplace_back(text);
    return {};
  }
  std::string Type() const override { return "stringArray"; }
  bool IsRepeatable() const override { return true; }

 private:
  std::vector<std::string>* t_;
  bool changed_ = false;
};

// Comma-separated list flags share the replace-then-append rule.
template <class T>
class SliceValue final : public Value {
 public:
  using Parse = base::Result<T> (*)(std::string_view);
  using Format = std::string (*)(const T&);
  SliceValue(std::vector<T>* t, std::string type, Parse parse, Format format)
      : t_(t), type_(std::move(type)), parse_(parse), format_(format) {}
  std::string String() const override { return joinList(*t_, format_); }
  base::Status Set(std::string_view text) override {
    std::vector<T> items;
    for (const std::string& item : splitCommas(text)) {
      auto v = parse_(item);
      if (!v) return Fail("item " + base::Quote(item) + " is " + v.error().Message());
      items.push_back(*v);
    }
    if (!changed_) t_->clear();
    changed_ = true;
    t_->insert(t_->end(), items.begin(), items.end());
    return {};
  }
  std::string Type() const override { return type_; }
  bool IsRepeatable() const override { return true; }

 private:
  std::vector<T>* t_;
  std::string type_;
  Parse parse_;
  Format format_;
  bool changed_ = false;
};

base::Result<std::string> parseString(std::string_view s) { return std::string(s); }
std::string formatString(const std::string& s) { return s; }
std::string formatBool(const bool& b) { return b ? "true" : "false"; }
std::string formatInt64(const int64_t& v) { return std::to_string(v); }
std::string formatFloat(const double& v) { return FormatFloat(v); }

}  // namespace

std::unique_ptr<Value> NewStringValue(std::string* t) { return std::make_unique<StringValue>(t); }
std::unique_ptr<Value> NewBoolValue(bool* t) { return std::make_unique<BoolValue>(t); }
std::unique_ptr<Value> NewIntValue(int64_t* t) { return std::make_unique<Int64Value>(t, "int"); }
std::unique_ptr<Value> NewInt64Value(int64_t* t) { return std::make_unique<Int64Value>(t, "int64"); }
std::unique_ptr<Value> NewFloat64Value(double* t) { return std::make_unique<Float64Value>(t); }
std::unique_ptr<Value> NewStringArrayValue(std::vector<std::string>* t) {
  return std::make_unique<StringArrayValue>(t);
}
std::unique_ptr<Value> NewStringSliceValue(std::vector<std::string>* t) {
  return std::make_unique<SliceValue<std::string>>(t, "strings", parseString, formatString);
}
std::unique_ptr<Value> NewBoolSliceValue(std::vector<bool>* t) {
  return std::make_unique<SliceValue<bool>>(t, "bools", ParseBool, formatBool);
}
std::unique_ptr<Value> NewInt64SliceValue(std::vector<int64_t>* t) {
  return std::make_unique<SliceValue<int64_t>>(t, "int64Slice", ParseInt64, formatInt64);
}
std::unique_ptr<Value> NewFloat64SliceValue(std::vector<double>* t) {
  return std::make_unique<SliceValue<double>>(t, "float64Slice", ParseFloat64, formatFloat);
}

base::Result<int64_t> ParseInt64(std::string_view text) {
  const auto v = base::ParseDecimalInt64(text);
  if (v) return *v;
  return Fail(v.error() == std::errc::result_out_of_range ? std::string(kOutOfRange) : "not an integer");
}

base::Result<double> ParseFloat64(std::string_view text) {
  std::string s(text);
  bool plausible = !s.empty() && s.find_first_of(" \t\n\r\v\f") == std::string::npos;
  if (plausible) {
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() + s.size()) {
      if (errno == ERANGE && std::isinf(v)) return Fail(std::string(kOutOfRange));
      return v;
    }
  }
  return Fail("not a number");
}

base::Result<bool> ParseBool(std::string_view text) {
  static constexpr std::string_view kTrue[] = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::string_view kFalse[] = {"0", "f", "F", "FALSE", "false", "False"};
  for (auto t : kTrue) if (text == t) return true;
  for (auto f : kFalse) if (text == f) return false;
  return Fail("not true or false");
}

base::Error InvalidValue(std::string_view text, std::string_view flag, std::string_view reason) {
  return base::Error::New("invalid value " + base::Quote(text) + " for --" + std::string(flag) + ": " +
                          std::string(reason));
}

std::string FormatFloat(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace quarn::cli
