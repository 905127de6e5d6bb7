// The builtins the prelude defines again: what the library's gave where they were sound, and
// an end (a result or an error) where they hung, crashed or lost an error.
#include "output/jq_prelude.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jq_run.h"

namespace quarn::output {
namespace {

using Texts = std::vector<std::string>;

struct Case {
  const char* program;
  Texts want;
};

void expectResults(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) EXPECT_EQ(RunJq(c->program, "null").results, c->want) << c->program;
}

TEST(JqPrelude, IsOneLineWithoutComments) {
  const std::string_view prelude = JqPrelude();
  EXPECT_EQ(prelude.find('\n'), std::string_view::npos);
  EXPECT_EQ(prelude.find('#'), std::string_view::npos);
  EXPECT_TRUE(prelude.ends_with(' '));
}

TEST(JqPrelude, GlobalMatchesStepOverEmptyOnes) {
  const Case cases[] = {
      // The library's never ended, or read into the middle of "é".
      {R"jq("abc" | gsub(""; "x"))jq", {R"jq("xaxbxcx")jq"}},
      {R"jq("aéb" | gsub(""; "-"))jq", {R"jq("-a-é-b-")jq"}},
      {R"jq("abc" | sub(""; "x"; "g"))jq", {R"jq("xaxbxcx")jq"}},
      {R"jq("abba" | gsub("b*"; "x"))jq", {R"jq("xaxxax")jq"}},
      {R"jq("é" | [match(""; "g") | .offset])jq", {"[0,1]"}},
      {R"jq("abbb" | [match("(?=b)"; "g") | .offset])jq", {"[1,2,3]"}},
      {R"jq("abc" | [match("$"; "g") | .offset])jq", {"[3]"}},
      {R"jq("" | [match(""; "g") | .offset])jq", {"[0]"}},
      {R"jq("abc" | split(""; null))jq", {R"jq(["","a","b","c",""])jq"}},
      {R"jq("abc" | gsub(""; "-"; "n"))jq", {R"jq("abc")jq"}},
      {R"jq("xyz" | capture("(?<a>y?)"))jq", {R"jq({"a":""})jq"}},
      // Where no match is empty, the library's results.
      {R"jq("abab" | [gsub("b"; "x", "y")])jq", {R"jq(["axax","ayax","axay","ayay"])jq"}},
      {R"jq("abab" | [sub("b"; "x", "y")])jq", {R"jq(["axab","ayab"])jq"}},
      {R"jq("aBab" | gsub("b"; "x"; "i"))jq", {R"jq("axax")jq"}},
      {R"jq("abc" | gsub("(?<l>[a-z])"; "\(.l)\(.l)"))jq", {R"jq("aabbcc")jq"}},
      {R"jq("ab" | gsub("(?<x>a)|b"; "[\(.x)]"))jq", {R"jq("[a][null]")jq"}},
      {R"jq("abc" | [sub("b"; empty)])jq", {"[]"}},
      {R"jq("a\nb" | gsub("^"; "-"))jq", {R"jq("-a\nb")jq"}},
      {R"jq("aa" | [match("^a"; "g") | .offset])jq", {"[0]"}},
      {R"jq("ab" | [match("(?<=a)b"; "g") | .offset])jq", {"[1]"}},
      {R"jq("abab" | [match("\\Gab"; "g") | .offset])jq", {"[0,2]"}},
      {R"jq("aa" | [match("(a)\\1"; "g") | .length])jq", {"[2]"}},
      {R"jq("a b" | [match("a # a comment"; "gx") | .string])jq", {R"jq(["a"])jq"}},
      {R"jq("(x)" | [match("(\\()x\\)"; "g") | .captures[].string])jq", {R"jq(["("])jq"}},
      {R"jq("a1b2" | split("[0-9]"; null))jq", {R"jq(["a","b",""])jq"}},
      {R"jq("a, b,c" | [splits(", *")])jq", {R"jq(["a","b","c"])jq"}},
      {R"jq("abab" | [scan("(a)(b)")])jq", {R"jq([["a","b"],["a","b"]])jq"}},
      {R"jq("x" | [match(["X", "gi"]) | .string])jq", {R"jq(["x"])jq"}},
      {R"jq("ab" | sub("(.)"; "\(.)"))jq", {R"jq("{}b")jq"}},
      {R"jq("é,a" | [match(","; "g") | .offset])jq", {"[1]"}},
      // The library's errors.
      {R"jq(123 | gsub("1"; "x"))jq", {"run: jq: number (123) cannot be matched, as it is not a string"}},
      {R"jq("x" | match("("))jq", {"run: jq: Regex failure: end pattern with unmatched parenthesis"}},
      {R"jq("x" | match("a"; "q"))jq", {"run: jq: q is not a valid modifier string"}},
      {R"jq("abc" | gsub("b"; 1))jq", {R"jq(run: jq: string ("a") and number (1) cannot be added)jq"}},
      {R"jq("x" | match(1))jq",
       {"run: jq: a regular expression is a string or an array of it and its flags, not number"}},
  };
  expectResults(std::begin(cases), std::end(cases));
}

TEST(JqPrelude, IndicesOfAnEmptyStringAreNone) {
  const Case cases[] = {
      {R"jq("x" | indices(""))jq", {"[]"}},
      {R"jq("x" | _strindices(""))jq", {"[]"}},
      {R"jq("abc" | index(""), rindex(""))jq", {"null", "null"}},
      {R"jq("a,b, cd, efg" | index(", "), rindex(", "), indices(", "))jq", {"3", "7", "[3,7]"}},
      {R"jq("é,a" | indices(","))jq", {"[2]"}},
      {"[0,1,2,1,3,1,4] | indices(1)", {"[1,3,5]"}},
      {"[0,1,2,3,1,4,2,5,1,2,6,7] | indices([1,2])", {"[1,8]"}},
      {R"jq(null | indices("a"))jq", {"null"}},
      {R"jq("x" | indices(1))jq", {"run: jq: Cannot index string with number"}},
  };
  expectResults(std::begin(cases), std::end(cases));
}

TEST(JqPrelude, TimesTheLibraryCannotConvertAreErrors) {
  const std::string out_of_range = "seconds since 1970 is out of range for a time (at most 1e16 either way)";
  const Case cases[] = {
      {R"jq(1e300 | strftime("%Y"))jq", {"run: jq: 1e+300 " + out_of_range}},
      {"1e300 | todate", {"run: jq: 1e+300 " + out_of_range}},
      {R"jq(-1e300 | strflocaltime("%Y"))jq", {"run: jq: -1e+300 " + out_of_range}},
      {"infinite | gmtime", {"run: jq: 1.7976931348623157e+308 " + out_of_range}},
      {"nan | localtime", {"run: jq: null " + out_of_range}},
      {"1425599621 | todate", {R"jq("2015-03-05T23:53:41Z")jq"}},
      {R"jq(1425599621 | strftime("%A, %B %d, %Y"))jq", {R"jq("Thursday, March 05, 2015")jq"}},
      {R"jq(1425599621 | gmtime | strftime("%H:%M"))jq", {R"jq("23:53")jq"}},
      {R"jq("2015-03-05T23:51:47Z" | fromdate)jq", {"1425599507"}},
  };
  expectResults(std::begin(cases), std::end(cases));
}

TEST(JqPrelude, ErrorNullIsAnError) {
  const std::string message = "error(null): null is not an error message";
  const Case cases[] = {
      {"error(null)", {"run: jq: " + message}},
      {"null | error", {"run: jq: " + message}},
      {"try error(null) catch .", {"\"" + message + "\""}},
      {R"jq(error("x"))jq", {"run: jq: x"}},
      {"try error({a: 1}) catch .a", {"1"}},
  };
  expectResults(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace quarn::output
