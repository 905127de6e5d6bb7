// A response text made ready for libjq, which holds every number as a double and refuses a
// \u escape of half a surrogate pair.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quarn::output {

/// The integer literals of a text that a double cannot hold exactly (2^53 and beyond in
/// magnitude), found again by the double they read as.
class WideIntegers {
 public:
  /// Remembers `literal`, which reads as `value`.
  void Add(double value, std::string_view literal);
  /// The literal that reads as `value`; nullopt when none does, or when several different
  /// literals do (which of them a result carries cannot be told).
  [[nodiscard]] std::optional<std::string_view> Find(double value) const;
  [[nodiscard]] bool Empty() const { return literals_.empty(); }

 private:
  // By the bits of the double; an empty view marks a double that several literals share.
  std::unordered_map<std::uint64_t, std::string_view> literals_;
};

/// What ScanJqInput found in a text.
struct JqInput {
  /// A copy of the text whose escapes of half a surrogate pair read \ufffd (as ParseJson
  /// reads them), or nullopt when there was none and the text goes to the library as it is.
  std::optional<std::string> repaired;
  /// Views into the scanned text, which must outlive them.
  WideIntegers wide;
};

/// Scans `text` once. It need not be well-formed: what the library refuses, it reports.
[[nodiscard]] JqInput ScanJqInput(std::string_view text);

}  // namespace quarn::output
