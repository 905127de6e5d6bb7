#include "output/natural_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/utf8.h"

namespace quarn::output {
namespace {

struct LessCase {
  std::string_view a;
  std::string_view b;
  bool less;
};

TEST(NaturalLessTest, Comparisons) {
  const LessCase cases[] = {
      {"a", "b", true},
      {"b", "a", false},
      {"a", "a", false},
      {"", "a", true},
      {"a", "", false},
      {"a", "a1", true},     // a prefix first
      {"A", "a", true},      // letters by code point
      {"Z", "a", true},
      {"z", "\xC3\xA9", true},
      {"item2", "item10", true},
      {"item10", "item2", false},
      {"a9", "a10", true},
      {"x2y", "x10a", true},
      {"a1", "a01", true},   // equal value: the shorter run first
      {"a01", "a1", false},
      {"a19", "a105", true}, // 105 after 19, the zero counts with the shared 1
      {"a105", "a19", false},
      {"a1", "ab", true},    // a non-letter before a letter
      {"ab", "a1", false},
      {"a_", "ab", true},
      {"1", "a", true},
      {"1a", "1_", true},    // after a shared digit the letter comes first
      {"1_", "1a", false},
      {"11a", "11-", true},
      {"a-", "a_", true},    // neither letters nor digits: by code point
      {"a_", "a-", false},
      {"v\xD9\xA3", "v\xD9\xA4", true},  // digits of other scripts compare too
  };
  for (const auto& c : cases) EXPECT_EQ(NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

// The comparison as it was first written, over decoded vectors; the one in use decodes as it
// goes and must agree on every pair.
bool naturalLessOracle(std::string_view a, std::string_view b) {
  auto runes = [](std::string_view s) {
    std::vector<char32_t> out;
    while (!s.empty()) {
      const base::DecodedRune d = base::DecodeRune(s);
      out.push_back(d.rune);
      s.remove_prefix(d.size);
    }
    return out;
  };
  const std::vector<char32_t> ar = runes(a);
  const std::vector<char32_t> br = runes(b);
  bool sharedDigit = false;
  for (std::size_t i = 0; i < ar.size() && i < br.size(); ++i) {
    if (ar[i] == br[i]) {
      sharedDigit = base::IsDigit(ar[i]);
      continue;
    }
    const bool aLetter = base::IsLetter(ar[i]);
    const bool bLetter = base::IsLetter(br[i]);
    if (aLetter && bLetter) return ar[i] < br[i];
    if (aLetter || bLetter) return sharedDigit ? aLetter : bLetter;
    std::uint64_t an = 0;
    std::uint64_t bn = 0;
    if (ar[i] == '0' || br[i] == '0') {
      for (std::size_t j = i; j-- > 0 && base::IsDigit(ar[j]);) {
        if (ar[j] != '0') {
          an = bn = 1;
          break;
        }
      }
    }
    std::size_t ai = i;
    std::size_t bi = i;
    for (; ai < ar.size() && base::IsDigit(ar[ai]); ++ai) an = an * 10 + static_cast<std::uint64_t>(ar[ai]) - '0';
    for (; bi < br.size() && base::IsDigit(br[bi]); ++bi) bn = bn * 10 + static_cast<std::uint64_t>(br[bi]) - '0';
    if (an != bn) return static_cast<std::int64_t>(an) < static_cast<std::int64_t>(bn);
    if (ai != bi) return ai < bi;
    return ar[i] < br[i];
  }
  return ar.size() < br.size();
}

TEST(NaturalLessTest, AgreesWithTheFirstImplementation) {
  const std::string_view pieces[] = {"a", "b", "Z", "0", "1", "9", "00", "_", "-", "\xD9\xA3", "\xD9\xA0",
                                     "\xC3\xA9", "\xFF", "\xE2\x82"};
  std::mt19937 rng(7);
  auto word = [&](std::size_t max) {
    std::string w;
    for (std::size_t n = rng() % (max + 1); n > 0; --n) w += pieces[rng() % std::size(pieces)];
    return w;
  };
  for (int i = 0; i < 200000; ++i) {
    const std::string shared = word(4);
    const std::string a = shared + word(4);
    const std::string b = shared + word(4);
    ASSERT_EQ(NaturalLess(a, b), naturalLessOracle(a, b)) << a << " < " << b;
  }
}

}  // namespace
}  // namespace quarn::output
