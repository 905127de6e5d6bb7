#include "output/jq_prelude.h"

#include <string>

namespace quarn::output {
namespace {

// A definition refers to those before it, and to itself: a replacement calls the library's
// builtin through a helper defined before the replacement takes the name. Each helper checks
// what it hands on, so calling it directly is as safe as the name it serves.
constexpr std::string_view kDefinitions[] = {
    // The library reports error(null) as the end of the results: the run would succeed.
    R"jq(def _telvio_error($message):
         if $message == null then error("error(null): null is not an error message") else error($message) end;
       def error($message): _telvio_error($message);
       def error: _telvio_error(.);)jq",

    // With no further inputs the library's `input` fails with the word "break".
    R"jq(def input: error("no more inputs: each JSON value of the response is the program's input in turn");)jq",

    // Matches of $re found by the library's own search, made safe by never letting it find an
    // empty one: the pattern takes one character more after an empty match of $re (found as
    // the position of the group closing it), so the search moves on by a whole character.
    // An empty match at the very end, which then cannot be found, is looked for on its own.
    // The test mode stops at the first match, and the library checks the input and the
    // arguments: both stay the library's.
    R"jq(def _telvio_match_impl($re; $flags; $test):
         if $test or type != "string" then _match_impl($re; $flags; $test)
         else
           . as $in
           | ("" | _match_impl($re; $flags; true)) as $matches_empty_text
           | ($flags // "") as $f
           | ($f | contains("g")) as $global
           | (if $f | contains("x") or contains("p") then "\n" else "" end) as $end_comment
           | [_match_impl("(?:" + $re + $end_comment + ")()(?s:.)??"; $f + "n"; false)[]
              | (.captures[-1].offset - .offset) as $length
              | {offset, length: $length, string: .string[:$length], captures: .captures[:-1]}] as $found
           | if ($global or $found == []) | not then $found
             elif ($in | length) == 0 then
               $found + [if $matches_empty_text then {offset: 0, length: 0, string: "", captures: []} else empty end]
             else
               $found + [_match_impl("(?s:.)\\z(?:" + $re + $end_comment + ")()"; $f | split("g") | join(""); false)[]
                         | {offset: (.offset + 1), length: 0, string: "", captures: .captures[:-1]}]
             end
           | if $f | contains("n") then map(select(.length > 0)) else . end
         end;
       def _match_impl($re; $flags; $test): _telvio_match_impl($re; $flags; $test);)jq",

    // Every builtin that searches globally calls the library's own matcher: each is defined
    // again over the one above.
    R"jq(def _telvio_regex($value):
         if ($value | type) == "string" then [$value, null]
         elif ($value | type) == "array" and ($value | length) > 0 then [$value[0], $value[1]]
         else error("a regular expression is a string or an array of it and its flags, not \($value | type)") end;
       def _telvio_named_captures: [.captures[] | select(.name != null) | {key: .name, value: .string}] | from_entries;
       def match($re; $flags): _telvio_match_impl($re; $flags; false)[];
       def match($value): _telvio_regex($value) as [$re, $flags] | match($re; $flags);
       def capture($re; $flags): match($re; $flags) | _telvio_named_captures;
       def capture($value): _telvio_regex($value) as [$re, $flags] | capture($re; $flags);
       def scan($re): match($re; "g") | if (.captures | length) > 0 then [.captures[].string] else .string end;
       def split($re; $flags):
         . as $in
         | [match($re; "g" + $flags) | .offset, .offset + .length] as $bounds
         | ($in | explode) as $points
         | [0] + $bounds + [$points | length]
         | [range(0; length; 2) as $i | $points[.[$i]:.[$i + 1]] | implode];
       def splits($re; $flags): split($re; $flags)[];
       def splits($re): splits($re; null);)jq",

    // sub and gsub edit the text once per combination of the replacement's outputs, the
    // first match's varying fastest, as the library's do; the pieces are joined once.
    R"jq(def _telvio_choices($texts; $last):
         if $last < 0 then [] else $texts[$last][] as $text | _telvio_choices($texts; $last - 1) + [$text] end;
       def sub($re; str; $flags):
         . as $in
         | [match($re; $flags)] as $edits
         | [$edits[] | _telvio_named_captures | [str]] as $texts
         | ($in | explode) as $points
         | _telvio_choices($texts; ($edits | length) - 1) as $chosen
         | reduce range(0; $edits | length) as $i ([];
             (if $i == 0 then 0 else $edits[$i - 1] | .offset + .length end) as $from
             | . + [($points[$from:$edits[$i].offset] | implode), $chosen[$i]])
         | . + [$points[(if $edits == [] then 0 else $edits[-1] | .offset + .length end):] | implode]
         | add;
       def sub($re; str): sub($re; str; "");
       def gsub($re; str; $flags): sub($re; str; $flags + "g");
       def gsub($re; str): sub($re; str; "g");)jq",

    // The library's search for an empty string never moves on.
    R"jq(def _telvio_strindices($i): if $i == "" then [] else _strindices($i) end;
       def _strindices($i): _telvio_strindices($i);
       def indices($i):
         if type == "array" and ($i | type) == "array" then .[$i]
         elif type == "array" then .[[$i]]
         elif type == "string" and ($i | type) == "string" then _telvio_strindices($i)
         else .[$i] end;
       def index($i): indices($i) | .[0];
       def rindex($i): indices($i) | .[-1:][0];)jq",

    // The library converts seconds to its time type unchecked, and strftime goes on with the
    // failure of that conversion as if it were a time.
    R"jq(def _telvio_seconds:
         if type == "number" and (isnan or fabs > 1e16)
         then error("\(tojson) seconds since 1970 is out of range for a time (at most 1e16 either way)")
         else . end;
       def _telvio_gmtime: _telvio_seconds | gmtime;
       def _telvio_localtime: _telvio_seconds | localtime;
       def gmtime: _telvio_gmtime;
       def localtime: _telvio_localtime;
       def _telvio_strftime($format): (if type == "number" then _telvio_gmtime else . end) | strftime($format);
       def _telvio_strflocaltime($format):
         (if type == "number" then _telvio_localtime else . end) | strflocaltime($format);
       def strftime($format): _telvio_strftime($format);
       def strflocaltime($format): _telvio_strflocaltime($format);
       def todateiso8601: strftime("%Y-%m-%dT%H:%M:%SZ");
       def todate: todateiso8601;)jq",
};

std::string joined() {
  std::string text;
  for (std::string_view definition : kDefinitions) {
    for (char c : definition) text += c == '\n' ? ' ' : c;
    text += ' ';
  }
  return text;
}

}  // namespace

std::string_view JqPrelude() {
  static const std::string text = joined();
  return text;
}

}  // namespace quarn::output
