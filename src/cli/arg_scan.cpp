#include "cli/arg_scan.h"

#include "cli/command.h"

namespace quarn::cli {

std::optional<ArgToken> ArgScanner::Next() {
  if (word_ >= args_.size()) return std::nullopt;
  const std::string_view word = args_[word_];
  if (letter_ > 0) return shorthand(word);
  if (terminated_) return ArgToken{.kind = ArgKind::kPositional, .index = word_++};
  if (word == "--") {
    terminated_ = true;
    return ArgToken{.kind = ArgKind::kTerminator, .index = word_++};
  }
  if (word.starts_with("--")) return longFlag(word);
  if (word.size() > 1 && word[0] == '-') {
    letter_ = 1;
    return shorthand(word);
  }
  return ArgToken{.kind = ArgKind::kPositional, .index = word_++};
}

ArgToken ArgScanner::longFlag(std::string_view word) {
  const std::size_t eq = word.find('=');
  ArgToken t{.index = word_, .name = word.substr(2, eq == std::string_view::npos ? eq : eq - 2)};
  t.flag = cmd_->LookupFlag(t.name);
  ++word_;
  if (t.flag == nullptr) {
    t.kind = ArgKind::kUnknownFlag;
    return t;
  }
  t.kind = ArgKind::kFlag;
  if (eq != std::string_view::npos) {
    t.value = word.substr(eq + 1);
  } else if (!t.flag->value->IsBool()) {
    t.value = takeNextWord();
    if (!t.value) t.kind = ArgKind::kMissingValue;
  }
  return t;
}

ArgToken ArgScanner::shorthand(std::string_view word) {
  const std::size_t at = letter_;
  ArgToken t{.index = word_, .name = word.substr(at, 1), .shorthand = true};
  t.flag = cmd_->LookupShorthand(word[at]);
  const bool attached = at + 1 < word.size();
  if (t.flag != nullptr && t.flag->value->IsBool() && attached && word[at + 1] != '=') {
    t.kind = ArgKind::kFlag;
    ++letter_;
    return t;
  }
  // Anything else ends the cluster.
  letter_ = 0;
  ++word_;
  if (t.flag == nullptr) {
    t.kind = ArgKind::kUnknownFlag;
    return t;
  }
  t.kind = ArgKind::kFlag;
  if (attached) {
    t.value = word.substr(word[at + 1] == '=' ? at + 2 : at + 1);
  } else if (!t.flag->value->IsBool()) {
    t.value = takeNextWord();
    if (!t.value) t.kind = ArgKind::kMissingValue;
  }
  return t;
}

std::optional<std::string_view> ArgScanner::takeNextWord() {
  if (word_ >= args_.size()) return std::nullopt;
  return args_[word_++];
}

}  // namespace quarn::cli
