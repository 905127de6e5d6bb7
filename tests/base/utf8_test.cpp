#include "base/utf8.h"

#include <gtest/gtest.h>

namespace quarn::base {
namespace {

struct DecodeCase {
  std::string_view input;
  char32_t rune;
  std::size_t size;
  bool valid;
};

TEST(DecodeRuneTest, ValidAndInvalidForms) {
  const DecodeCase cases[] = {
      {"", kReplacementChar, 0, false},
      {"a", 'a', 1, true},
      {"\xC3\xA9x", 0xE9, 2, true},
      {"\xE2\x82\xAC", 0x20AC, 3, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"\xEF\xBF\xBD", 0xFFFD, 3, true},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      {"\xC0\x80", kReplacementChar, 1, false},          // overlong NUL
      {"\xE0\x80\xAF", kReplacementChar, 1, false},      // overlong
      {"\xED\xA0\x80", kReplacementChar, 1, false},      // surrogate
      {"\xF4\x90\x80\x80", kReplacementChar, 1, false},  // beyond U+10FFFF
      {"\xE2\x82", kReplacementChar, 1, false},          // truncated
      {"\x80", kReplacementChar, 1, false},              // stray continuation
      {"\xF5\x80\x80\x80", kReplacementChar, 1, false},
      {"\xE2\x28\xA1", kReplacementChar, 1, false},
  };
  for (const auto& c : cases) {
    const DecodedRune d = DecodeRune(c.input);
    EXPECT_EQ(d.rune, c.rune) << testing::PrintToString(c.input);
    EXPECT_EQ(d.size, c.size) << testing::PrintToString(c.input);
    EXPECT_EQ(d.valid, c.valid) << testing::PrintToString(c.input);
  }
}

TEST(DecodeLastRuneTest, FindsTheStartOfTheLastCharacter) {
  const DecodeCase cases[] = {
      {"", kReplacementChar, 0, false},
      {"ab", 'b', 1, true},
      {"a\xC3\xA9", 0xE9, 2, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"a\x82", kReplacementChar, 1, false},
      {"\xE2\x82", kReplacementChar, 1, false},
      {"\xC3\xA9\xA9", kReplacementChar, 1, false},
  };
  for (const auto& c : cases) {
    const DecodedRune d = DecodeLastRune(c.input);
    EXPECT_EQ(d.rune, c.rune) << testing::PrintToString(c.input);
    EXPECT_EQ(d.size, c.size) << testing::PrintToString(c.input);
    EXPECT_EQ(d.valid, c.valid) << testing::PrintToString(c.input);
  }
}

TEST(AppendRuneTest, EncodesAndReplacesUnencodable) {
  const std::pair<char32_t, std::string_view> cases[] = {
      {'A', "A"},
      {0xE9, "\xC3\xA9"},
      {0x20AC, "\xE2\x82\xAC"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& [rune, bytes] : cases) {
    std::string out;
    AppendRune(out, rune);
    EXPECT_EQ(out, bytes) << static_cast<std::uint32_t>(rune);
  }
}

TEST(Utf8Test, ValidityRepairAndCount) {
  EXPECT_TRUE(IsValidUtf8("h\xC3\xA9llo"));
  EXPECT_FALSE(IsValidUtf8("h\xC3llo"));
  EXPECT_EQ(ToValidUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  // Each stray byte is replaced on its own.
  EXPECT_EQ(ToValidUtf8("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(ToValidUtf8("ok \xE2\x82\xAC"), "ok \xE2\x82\xAC");
  EXPECT_EQ(RuneCount("h\xC3\xA9llo"), 5u);
  EXPECT_EQ(RuneCount("\xFF\xFE"), 2u);
  EXPECT_EQ(RuneCount(""), 0u);
}

TEST(UnicodeClassTest, LettersDigitsPrintableSpaces) {
  struct Case {
    char32_t rune;
    bool letter, digit, print, space;
  };
  const Case cases[] = {
      {'a', true, false, true, false},
      {'Z', true, false, true, false},
      {'5', false, true, true, false},
      {'_', false, false, true, false},
      {' ', false, false, true, true},
      {'\t', false, false, false, true},
      {0x7F, false, false, false, false},
      {0xE9, true, false, true, false},     // é
      {0x436, true, false, true, false},    // ж
      {0x4E2D, true, false, true, false},   // 中
      {0x663, false, true, true, false},    // Arabic-Indic three
      {0xFF15, false, true, true, false},   // fullwidth five
      {0xB2, false, false, true, false},    // superscript two: a number, not a decimal digit
      {0xAD, false, false, false, false},   // soft hyphen (format)
      {0x200B, false, false, false, false}, // zero width space
      {0x85, false, false, false, true},
      {0xA0, false, false, false, true},
      {0x2009, false, false, false, true},
      {0x3000, false, false, false, true},
      {0x2028, false, false, false, true},
      {0x1F600, false, false, true, false},
      {0xE000, false, false, false, false}, // private use
      {0x378, false, false, false, false},  // unassigned
      {0x301, false, false, true, false},   // combining acute accent
  };
  for (const auto& c : cases) {
    const auto hex = static_cast<std::uint32_t>(c.rune);
    EXPECT_EQ(IsLetter(c.rune), c.letter) << std::hex << hex;
    EXPECT_EQ(IsDigit(c.rune), c.digit) << std::hex << hex;
    EXPECT_EQ(IsPrint(c.rune), c.print) << std::hex << hex;
    EXPECT_EQ(IsSpace(c.rune), c.space) << std::hex << hex;
  }
}

}  // namespace
}  // namespace quarn::base
