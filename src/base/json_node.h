// A value tree seen through the interface the writers read, the same as a recorded
// document's (JsonTapeNode), so that one writer serves both.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/json/kind.h"

namespace quarn::base {

/// A value of a tree (and, for an object's member, its key) with the interface the writers
/// use. A view: the tree must outlive it.
template <class J>
class BasicJsonValueNode {
 public:
  explicit BasicJsonValueNode(const J& value, const std::string* key = nullptr) : value_(&value), key_(key) {}

  [[nodiscard]] JsonKind Kind() const {
    using T = typename J::value_t;
    switch (value_->type()) {
      case T::null: return JsonKind::kNull;
      case T::boolean: return JsonKind::kBool;
      case T::number_integer:
      case T::number_unsigned: return JsonKind::kInteger;
      case T::number_float: return JsonKind::kNumber;
      case T::string: return JsonKind::kString;
      case T::array: return JsonKind::kArray;
      case T::object: return JsonKind::kObject;
      case T::binary: return IntegerLiteral(*value_) ? JsonKind::kInteger : JsonKind::kUnsupported;
      case T::discarded: break;
    }
    return JsonKind::kUnsupported;
  }
  [[nodiscard]] bool Bool() const { return value_->template get<bool>(); }
  [[nodiscard]] double Number() const { return value_->template get<double>(); }
  /// kString: the text. kInteger: the decimal digits.
  [[nodiscard]] std::string_view Text() const {
    if (value_->is_string()) return value_->template get_ref<const std::string&>();
    if (const auto literal = IntegerLiteral(*value_)) return *literal;
    const auto [end, ec] = value_->is_number_unsigned()
                               ? std::to_chars(digits_.begin(), digits_.end(), value_->template get<std::uint64_t>())
                               : std::to_chars(digits_.begin(), digits_.end(), value_->template get<std::int64_t>());
    return {digits_.data(), static_cast<std::size_t>(end - digits_.data())};
  }
  [[nodiscard]] std::size_t Size() const { return value_->size(); }
  [[nodiscard]] std::string_view Key() const { return key_ != nullptr ? std::string_view(*key_) : std::string_view(); }
  /// For kUnsupported: what the value is ("binary", "discarded").
  [[nodiscard]] std::string_view TypeName() const { return value_->type_name(); }

  /// Calls `f` with each entry of an array or object, members in the tree's order: byte
  /// order of their keys for nlohmann::json, insertion order for ordered_json.
  template <class F>
  void ForEach(F f) const {
    if (value_->is_object()) {
      for (auto it = value_->begin(); it != value_->end(); ++it) f(BasicJsonValueNode(it.value(), &it.key()));
    } else {
      for (const J& element : *value_) f(BasicJsonValueNode(element));
    }
  }
  /// The member of an object under `key`; nullopt when there is none or this is no object.
  [[nodiscard]] std::optional<BasicJsonValueNode> Member(std::string_view key) const {
    if (!value_->is_object()) return std::nullopt;
    const auto it = value_->find(key);
    if (it == value_->end()) return std::nullopt;
    return BasicJsonValueNode(it.value(), &it.key());
  }
  /// Entry `i` of an array.
  [[nodiscard]] BasicJsonValueNode Entry(std::size_t i) const { return BasicJsonValueNode((*value_)[i]); }

 private:
  const J* value_;
  const std::string* key_;
  mutable std::array<char, 24> digits_{};
};

using JsonValueNode = BasicJsonValueNode<nlohmann::json>;
using OrderedJsonValueNode = BasicJsonValueNode<nlohmann::ordered_json>;

}  // namespace quarn::base
