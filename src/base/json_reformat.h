// Re-indenting or compacting a JSON document straight from its text, without building a value tree.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quarn::base {

/// The indented rendering of one JSON document, byte-identical to
/// WriteJsonIndented(*ParseJson(text)) whenever ParseJson succeeds; nullopt when it would
/// fail (malformed input, trailing data, a byte order mark, nesting deeper than 10000).
[[nodiscard]] std::optional<std::string> ReformatJsonIndented(std::string_view text);

/// As ReformatJsonIndented, compact: byte-identical to WriteJsonCompact(*ParseJson(text))
/// whenever ParseJson succeeds.
[[nodiscard]] std::optional<std::string> ReformatJsonCompact(std::string_view text);

/// As ReformatJsonIndented, but hands the rendering to `sink` in pieces of about 64 KiB as
/// it is produced, so that it is never held whole. The document is checked first: when
/// ParseJson would fail this returns false without calling `sink`.
[[nodiscard]] bool ReformatJsonIndented(std::string_view text, const std::function<void(std::string_view)>& sink);

}  // namespace quarn::base
