#include "base/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/json_string.h"

namespace quarn::base {
namespace {

// Shortest round-trip decimal digits of a finite, non-zero |x|, with x = 0.d1d2... * 10^point.
struct Decimal {
  std::string digits;
  int point = 0;
};

Decimal shortestDecimal(double x) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  const auto e = text.find('e');
  Decimal d;
  for (const char c : text.substr(0, e)) {
    if (c != '.') d.digits += c;
  }
  d.point = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
  return d;
}

std::string plainForm(const Decimal& d) {
  const int k = static_cast<int>(d.digits.size());
  if (d.point <= 0) return "0." + std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
  if (d.point >= k) return d.digits + std::string(static_cast<std::size_t>(d.point - k), '0');
  return d.digits.substr(0, static_cast<std::size_t>(d.point)) + "." +
         d.digits.substr(static_cast<std::size_t>(d.point));
}

std::string exponentForm(const Decimal& d, int minExponentDigits) {
  std::string out = d.digits.substr(0, 1);
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  const int exp = d.point - 1;
  out += exp < 0 ? "e-" : "e+";
  std::string expDigits = std::to_string(exp < 0 ? -exp : exp);
  if (static_cast<int>(expDigits.size()) < minExponentDigits) {
    expDigits.insert(0, static_cast<std::size_t>(minExponentDigits) - expDigits.size(), '0');
  }
  return out + expDigits;
}

template <class J>
class Writer {
 public:
  Writer(bool indented, bool strict) : indented_(indented), strict_(strict) {}

  Result<std::string> Run(const J& value) {
    write(value, 0);
    if (error_) return Fail(*error_);
    if (indented_) out_ += '\n';
    return std::move(out_);
  }

 private:
  void newline(int depth) {
    if (!indented_) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  void unsupported(std::string what) {
    if (strict_ && !error_) error_ = "json: unsupported value: " + std::move(what);
    out_ += "null";
  }

  // Containers recurse, one level per frame; scalars are written in a frame of their own so
  // that their temporaries do not weigh on every level (10000 must fit the stack, with a
  // sanitizer's red zones too).
  void write(const J& v, int depth) {
    if (v.is_array()) {
      writeArray(v, depth);
    } else if (v.is_object()) {
      writeObject(v, depth);
    } else {
      writeScalar(v);
    }
  }

  [[gnu::noinline]] void writeScalar(const J& v) {
    using T = nlohmann::json::value_t;
    switch (v.type()) {
      case T::null: out_ += "null"; return;
      case T::boolean: out_ += v.template get<bool>() ? "true" : "false"; return;
      case T::number_integer: out_ += std::to_string(v.template get<std::int64_t>()); return;
      case T::number_unsigned: out_ += std::to_string(v.template get<std::uint64_t>()); return;
      case T::number_float: {
        const double x = v.template get<double>();
        if (std::isfinite(x)) {
          out_ += FormatNumberECMA(x);
        } else {
          unsupported(std::isnan(x) ? "NaN" : (x < 0 ? "-Inf" : "+Inf"));
        }
        return;
      }
      case T::string: AppendJsonString(out_, v.template get_ref<const std::string&>()); return;
      case T::binary:
        if (const auto literal = IntegerLiteral(v)) {
          out_ += *literal;
        } else {
          unsupported("binary");
        }
        return;
      case T::discarded: unsupported("discarded"); return;
      case T::array:
      case T::object: return;  // write() takes these
    }
  }

  void writeArray(const J& v, int depth) {
    if (v.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    bool first = true;
    for (const auto& item : v) {
      if (!first) out_ += ',';
      first = false;
      newline(depth + 1);
      write(item, depth + 1);
    }
    newline(depth);
    out_ += ']';
  }

  void writeObject(const J& v, int depth) {
    if (v.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!first) out_ += ',';
      first = false;
      newline(depth + 1);
      AppendJsonString(out_, it.key());
      out_ += indented_ ? ": " : ":";
      write(it.value(), depth + 1);
    }
    newline(depth);
    out_ += '}';
  }

  bool indented_;
  bool strict_;
  std::string out_;
  std::optional<std::string> error_;
};

template <class J>
std::string writeLenient(const J& value, bool indented) {
  return *Writer<J>(indented, false).Run(value);
}

}  // namespace

std::string WriteJsonIndented(const nlohmann::json& value) { return writeLenient(value, true); }
std::string WriteJsonIndented(const nlohmann::ordered_json& value) { return writeLenient(value, true); }
std::string WriteJsonCompact(const nlohmann::json& value) { return writeLenient(value, false); }
std::string WriteJsonCompact(const nlohmann::ordered_json& value) { return writeLenient(value, false); }

Result<std::string> EncodeJson(const nlohmann::json& value, JsonLayout layout) {
  return Writer<nlohmann::json>(layout == JsonLayout::kIndented, true).Run(value);
}

Result<std::string> EncodeJson(const nlohmann::ordered_json& value, JsonLayout layout) {
  return Writer<nlohmann::ordered_json>(layout == JsonLayout::kIndented, true).Run(value);
}

std::string QuoteJsonString(std::string_view s) {
  std::string out;
  AppendJsonString(out, s);
  return out;
}

std::string FormatNumberECMA(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  if (x == 0) return "0";
  const Decimal d = shortestDecimal(x);
  const std::string sign = x < 0 ? "-" : "";
  // Plain exactly when 1e-6 <= |x| < 1e21.
  if (d.point > -6 && d.point <= 21) return sign + plainForm(d);
  return sign + exponentForm(d, 1);
}

std::string FormatNumberG(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Inf" : "+Inf";
  if (x == 0) return std::signbit(x) ? "-0" : "0";
  const Decimal d = shortestDecimal(x);
  const std::string sign = x < 0 ? "-" : "";
  const int exp = d.point - 1;
  if (exp < -4 || exp > 5) return sign + exponentForm(d, 2);
  return sign + plainForm(d);
}

}  // namespace quarn::base
