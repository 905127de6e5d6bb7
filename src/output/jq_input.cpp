#include "output/jq_input.h"

#include <bit>
#include <charconv>
#include <cmath>

#include "base/json/token_scan.h"

namespace quarn::output {
namespace {

// 2^53: from here on a double no longer holds every integer.
constexpr double kExactDoubleLimit = 9007199254740992.0;
// The digits of 2^53: a shorter literal always reads exactly.
constexpr std::size_t kWideDigits = 16;

// Repairs the half surrogate pairs and remembers the wide integers, as ScanJsonTokens finds them.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  JqInput Run() {
    base::ScanJsonTokens(text_, *this);
    if (copied_ > 0) {
      repaired_.append(text_.substr(copied_));
      out_.repaired = std::move(repaired_);
    }
    return std::move(out_);
  }

  // Half a surrogate pair reads as U+FFFD, as ParseJson reads it.
  void LoneSurrogate(std::size_t at) {
    repaired_.append(text_.substr(copied_, at - copied_));
    repaired_.append("\\ufffd");
    copied_ = at + 6;
  }

  void Number(std::size_t, std::string_view literal) {
    const std::string_view digits = literal.front() == '-' ? literal.substr(1) : literal;
    if (digits.size() < kWideDigits || digits.find_first_not_of("0123456789") != std::string_view::npos) return;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    // The library reads a literal beyond the largest double as infinity.
    if (ec == std::errc::result_out_of_range) value = literal.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    if (std::fabs(value) >= kExactDoubleLimit) out_.wide.Add(value, literal);
  }

  void Bracket(char) {}

 private:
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
