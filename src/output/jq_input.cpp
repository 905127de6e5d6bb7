#include "output/jq_input.h"

#include <bit>
#include <charconv>
#include <cmath>

#include "base/text.h"

namespace quarn::output {
namespace {

// 2^53: from here on a double no longer holds every integer.
constexpr double kExactDoubleLimit = 9007199254740992.0;
// The digits of 2^53: a shorter literal always reads exactly.
constexpr std::size_t kWideDigits = 16;

bool isNumberByte(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  JqInput Run() {
    std::size_t i = 0;
    while (i < text_.size()) {
      const char c = text_[i];
      if (c == '"') {
        i = afterString(i + 1);
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        i = afterNumber(i);
      } else {
        ++i;
      }
    }
    if (copied_ > 0) {
      repaired_.append(text_.substr(copied_));
      out_.repaired = std::move(repaired_);
    }
    return std::move(out_);
  }

 private:
  // The code unit of the \u escape at i, or -1 when there is none.
  int escapeAt(std::size_t i) const {
    if (i + 6 > text_.size() || text_[i] != '\\' || text_[i + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
      const int d = base::HexDigitValue(text_[k]);
      if (d < 0) return -1;
      unit = unit * 16 + d;
    }
    return unit;
  }

  std::size_t afterString(std::size_t i) {
    while (i < text_.size()) {
      const char c = text_[i];
      if (c == '"') return i + 1;
      if (c != '\\') {
        ++i;
        continue;
      }
      const int unit = escapeAt(i);
      if (unit < 0xD800 || unit > 0xDFFF) {
        i += unit < 0 ? 2 : 6;
        continue;
      }
      const int low = unit <= 0xDBFF ? escapeAt(i + 6) : -1;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        i += 12;
        continue;
      }
      replaceEscape(i);
      i += 6;
    }
    return i;
  }

  // Half a surrogate pair reads as U+FFFD, as ParseJson reads it.
  void replaceEscape(std::size_t i) {
    repaired_.append(text_.substr(copied_, i - copied_));
    repaired_.append("\\ufffd");
    copied_ = i + 6;
  }

  std::size_t afterNumber(std::size_t i) {
    std::size_t end = i;
    while (end < text_.size() && isNumberByte(text_[end])) ++end;
    const std::string_view literal = text_.substr(i, end - i);
    const std::string_view digits = literal.front() == '-' ? literal.substr(1) : literal;
    if (digits.size() >= kWideDigits && digits.find_first_not_of("0123456789") == std::string_view::npos) {
      double value = 0;
      const auto [ptr, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
      // The library reads a literal beyond the largest double as infinity.
      if (ec == std::errc::result_out_of_range) value = literal.front() == '-' ? -HUGE_VAL : HUGE_VAL;
      if (std::fabs(value) >= kExactDoubleLimit) out_.wide.Add(value, literal);
    }
    return end;
  }

  std::string_view text_;
  JqInput out_;
  std::string repaired_;
  std::size_t copied_ = 0;
};

}  // namespace

void WideIntegers::Add(double value, std::string_view literal) {
  const auto [it, inserted] = literals_.try_emplace(std::bit_cast<std::uint64_t>(value), literal);
  if (!inserted && it->second != literal) it->second = {};
}

std::optional<std::string_view> WideIntegers::Find(double value) const {
  const auto it = literals_.find(std::bit_cast<std::uint64_t>(value));
  if (it == literals_.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

JqInput ScanJqInput(std::string_view text) { return Scanner(text).Run(); }

}  // namespace quarn::output
