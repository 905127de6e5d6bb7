#include "catalog/search_case.h"

#include <gtest/gtest.h>

namespace quarn::catalog {
namespace {

struct Letter {
  char32_t upper;
  char32_t lower;
  bool is_upper;  // general category Lu
};

// Samples from the Unicode 14.0 database across the scripts named in the tables' comment.
constexpr Letter kLetters[] = {
    {U'A', U'a', true},        {0xC0, 0xE0, true},      {0xDE, 0xFE, true},      {0x100, 0x101, true},
    {0x132, 0x133, true},      {0x139, 0x13A, true},    {0x178, 0xFF, true},     {0x17D, 0x17E, true},
    {0x181, 0x253, true},      {0x1C4, 0x1C6, true},    {0x1C5, 0x1C6, false},   {0x200, 0x201, true},
    {0x23A, 0x2C65, true},     {0x391, 0x3B1, true},    {0x3A3, 0x3C3, true},    {0x386, 0x3AC, true},
    {0x38F, 0x3CE, true},      {0x400, 0x450, true},    {0x410, 0x430, true},    {0x42F, 0x44F, true},
    {0x460, 0x461, true},      {0x4C0, 0x4CF, true},    {0x52E, 0x52F, true},    {0x531, 0x561, true},
    {0x130, U'i', true},       {0x1E9E, 0xDF, true},    {0xFF21, 0xFF41, true},  {0x10400, 0x10428, true},
    {0x2126, 0x3C9, true},     {0x212A, U'k', true},
};

TEST(SearchCase, LowerCaseMappingAndClasses) {
  for (const Letter& l : kLetters) {
    EXPECT_EQ(searchToLower(l.upper), l.lower) << std::hex << static_cast<unsigned>(l.upper);
    EXPECT_EQ(isUpperLetter(l.upper), l.is_upper) << std::hex << static_cast<unsigned>(l.upper);
    EXPECT_FALSE(isLowerLetter(l.upper)) << std::hex << static_cast<unsigned>(l.upper);
    EXPECT_TRUE(isLowerLetter(l.lower)) << std::hex << static_cast<unsigned>(l.lower);
    EXPECT_FALSE(isUpperLetter(l.lower)) << std::hex << static_cast<unsigned>(l.lower);
    EXPECT_EQ(searchToLower(l.lower), l.lower);
  }
}

TEST(SearchCase, CharactersWithoutAMappingStay) {
  // Multiplication sign, sharp s, long s, Greek upsilon with hook (Lu without a lower case),
  // mathematical bold capital A, digits, CJK, the replacement character.
  for (char32_t r : {char32_t{0xD7}, char32_t{0xDF}, char32_t{0x17F}, char32_t{0x3D2}, char32_t{0x1D400}, char32_t{'7'},
                     char32_t{0x4E2D}, char32_t{0xFFFD}, char32_t{0x10FFFF}}) {
    EXPECT_EQ(searchToLower(r), r) << std::hex << static_cast<unsigned>(r);
  }
  EXPECT_TRUE(isUpperLetter(0x3D2));
  EXPECT_TRUE(isUpperLetter(0x1D400));
  EXPECT_FALSE(isUpperLetter(0x4E2D));
  EXPECT_FALSE(isLowerLetter(0x4E2D));
  EXPECT_FALSE(isLowerLetter('7'));
}

// Every mapping lands on a character that maps to itself, and no character is both cases.
TEST(SearchCase, TablesAreConsistent) {
  for (char32_t r = 0; r < 0x20000; ++r) {
    if (r >= 0xD800 && r < 0xE000) continue;
    const char32_t l = searchToLower(r);
    ASSERT_EQ(searchToLower(l), l) << std::hex << static_cast<unsigned>(r);
    ASSERT_FALSE(isUpperLetter(r) && isLowerLetter(r)) << std::hex << static_cast<unsigned>(r);
    if (l != r) {
      ASSERT_FALSE(isUpperLetter(l)) << std::hex << static_cast<unsigned>(r);
    }
  }
}

TEST(LowerSearchText, WholeTexts) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"", ""},
      {"GetAlerts /API/v1", "getalerts /api/v1"},
      {"ÄRGER Über", "ärger über"},
      {"ΣΟΦΙΑ", "σοφια"},
      {"ПРИВЕТ мир", "привет мир"},
      {"İSTANBUL", "istanbul"},
      {"bad \xff byte", "bad \uFFFD byte"},
      {"\xe2\x82", "\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(lowerSearchText(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace quarn::catalog
