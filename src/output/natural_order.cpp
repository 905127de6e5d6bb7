#include "output/natural_order.h"

#include <cstdint>

#include "base/utf8.h"

namespace quarn::output {

bool NaturalLess(std::string_view a, std::string_view b) {
  // Decoded as it goes: this runs for every comparison of a sort, so it allocates nothing.
  bool sharedDigit = false;    // the last shared character is a digit
  bool sharedNonZero = false;  // and the shared run of digits it ends holds one other than '0'
  while (!a.empty() && !b.empty()) {
    const base::DecodedRune ra = base::DecodeRune(a);
    const base::DecodedRune rb = base::DecodeRune(b);
    if (ra.rune == rb.rune) {
      sharedDigit = base::IsDigit(ra.rune);
      sharedNonZero = sharedDigit && (sharedNonZero || ra.rune != '0');
      a.remove_prefix(ra.size);
      b.remove_prefix(rb.size);
      continue;
    }
    const bool aLetter = base::IsLetter(ra.rune);
    const bool bLetter = base::IsLetter(rb.rune);
    if (aLetter && bLetter) return ra.rune < rb.rune;
    if (aLetter || bLetter) return sharedDigit ? aLetter : bLetter;
    // Digit runs. A zero that follows shared non-zero digits belongs to one number, so the
    // runs count with a leading one and longer runs come out larger (a105 after a19).
    const std::uint64_t lead = (ra.rune == '0' || rb.rune == '0') && sharedNonZero ? 1 : 0;
    // Other scripts' digits count with their distance from '0', wrapping like int64.
    auto digitRun = [lead](std::string_view s, std::size_t& length) {
      std::uint64_t n = lead;
      for (length = 0; !s.empty(); ++length) {
        const base::DecodedRune d = base::DecodeRune(s);
        if (!base::IsDigit(d.rune)) break;
        n = n * 10 + static_cast<std::uint64_t>(d.rune) - '0';
        s.remove_prefix(d.size);
      }
      return n;
    };
    std::size_t aLength = 0;
    std::size_t bLength = 0;
    const std::uint64_t an = digitRun(a, aLength);
    const std::uint64_t bn = digitRun(b, bLength);
    if (an != bn) return static_cast<std::int64_t>(an) < static_cast<std::int64_t>(bn);
    if (aLength != bLength) return aLength < bLength;
    return ra.rune < rb.rune;
  }
  return a.empty() && !b.empty();
}

}  // namespace quarn::output
