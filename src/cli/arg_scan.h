// The argument grammar, read in one place: long and short flags, their values, positionals, "--".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::cli {

class Command;
struct Flag;

enum class ArgKind {
  kPositional,    ///< a word that is not a flag, or any word after "--"
  kFlag,          ///< a flag the command knows, with its value
  kUnknownFlag,   ///< a long name or a shorthand the command does not know
  kMissingValue,  ///< a known flag that takes a value, given last on the line without one
  kTerminator,    ///< "--"
};

/// One word of the line, or one flag of a cluster of shorthands ("-fo" reads as -f, then -o).
struct ArgToken {
  ArgKind kind = ArgKind::kPositional;
  std::size_t index = 0;  ///< the word it starts in
  Flag* flag = nullptr;   ///< kFlag and kMissingValue
  /// The flag as written: the long name (before any '='), or the shorthand's one letter.
  std::string_view name;
  bool shorthand = false;
  /// kFlag: the value after '=', attached to a shorthand, or the next word (which the token
  /// then spans); none for a bool flag given without one.
  std::optional<std::string_view> value;
};

/// Reads `args` token by token, looking flags up on a command that the caller may move down
/// the tree as it goes. A flag that takes a value takes the next word whatever it looks like;
/// an unknown flag takes none; a cluster ends at its first unknown letter or first value.
class ArgScanner {
 public:
  /// `args` must outlive the scanner and its tokens.
  ArgScanner(const std::vector<std::string>& args, const Command& cmd) : args_(args), cmd_(&cmd) {}

  /// Flags from the next word on are looked up on `cmd`.
  void SetCommand(const Command& cmd) { cmd_ = &cmd; }
  /// The next token; nullopt past the last word.
  [[nodiscard]] std::optional<ArgToken> Next();

 private:
  ArgToken longFlag(std::string_view word);
  ArgToken shorthand(std::string_view word);
  // The word after the current one as a flag's value, taking it; none at the end of the line.
  std::optional<std::string_view> takeNextWord();

  const std::vector<std::string>& args_;
  const Command* cmd_;
  std::size_t word_ = 0;    // the word being read
  std::size_t letter_ = 0;  // in a cluster of shorthands, the next letter to read; 0 outside one
  bool terminated_ = false;
};

}  // namespace quarn::cli
