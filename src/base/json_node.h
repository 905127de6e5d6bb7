// The view of a JSON value that the writers read: the kinds of value, and a value tree seen
// through the same interface as a recorded document (JsonTapeNode), so one writer serves both.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json.h"

namespace quarn::base {

enum class JsonKind {
  kNull,
  kBool,
  /// An integer literal, whatever its size.
  kInteger,
  /// A number with a fraction or an exponent, held as a double.
  kNumber,
  kString,
  kArray,
  kObject,
  /// In value trees only: a binary value other than an integer literal, or a discarded one.
  kUnsupported,
};

/// A value of a tree (and, for an object's member, its key) with the interface the writers
/// use. A view: the tree must outlive it.
class JsonValueNode {
 public:
  explicit JsonValueNode(const nlohmann::json& value, const std::string* key = nullptr) : value_(&value), key_(key) {}

  [[nodiscard]] JsonKind Kind() const {
    using T = nlohmann::json::value_t;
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
  [[nodiscard]] bool Bool() const { return value_->get<bool>(); }
  [[nodiscard]] double Number() const { return value_->get<double>(); }
  /// kString: the text. kInteger: the decimal digits.
  [[nodiscard]] std::string_view Text() const {
    if (value_->is_string()) return value_->get_ref<const std::string&>();
    if (const auto literal = IntegerLiteral(*value_)) return *literal;
    const auto [end, ec] = value_->is_number_unsigned()
                               ? std::to_chars(digits_.begin(), digits_.end(), value_->get<std::uint64_t>())
                               : std::to_chars(digits_.begin(), digits_.end(), value_->get<std::int64_t>());
    return {digits_.data(), static_cast<std::size_t>(end - digits_.data())};
  }
  [[nodiscard]] std::size_t Size() const { return value_->size(); }
  [[nodiscard]] std::string_view Key() const { return key_ != nullptr ? std::string_view(*key_) : std::string_view(); }
  /// For kUnsupported: what the value is ("binary", "discarded").
  [[nodiscard]] std::string_view TypeName() const { return value_->type_name(); }

  /// Calls `f` with each entry of an array or object, members in byte order of their keys.
  template <class F>
  void ForEach(F f) const {
    if (value_->is_object()) {
      for (auto it = value_->begin(); it != value_->end(); ++it) f(JsonValueNode(it.value(), &it.key()));
    } else {
      for (const nlohmann::json& element : *value_) f(JsonValueNode(element));
    }
  }
  /// The member of an object under `key`; nullopt when there is none or this is no object.
  [[nodiscard]] std::optional<JsonValueNode> Member(std::string_view key) const {
    if (!value_->is_object()) return std::nullopt;
    const auto it = value_->find(key);
    if (it == value_->end()) return std::nullopt;
    return JsonValueNode(it.value(), &it.key());
  }
  /// Entry `i` of an array.
  [[nodiscard]] JsonValueNode Entry(std::size_t i) const { return JsonValueNode((*value_)[i]); }

 private:
  const nlohmann::json* value_;
  const std::string* key_;
  mutable std::array<char, 24> digits_{};
};

}  // namespace quarn::base
