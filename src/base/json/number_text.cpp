#include "base/json/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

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

}  // namespace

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
