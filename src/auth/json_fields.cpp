#include "auth/json_fields.h"

#include <nlohmann/json.hpp>

namespace quarn::auth {
namespace {

std::string typeName(const nlohmann::json& v) { return v.is_number() ? "number" : v.type_name(); }

// The member `key` of `obj`, nullptr when `obj` is null or the member is absent or null.
const nlohmann::json* member(const nlohmann::json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

base::Status expectObject(const nlohmann::json& doc) {
  if (doc.is_object() || doc.is_null()) return {};
  return base::Fail("expected an object, got " + typeName(doc));
}

base::Status readString(const nlohmann::json& obj, const char* key, std::string& out) {
  const nlohmann::json* v = member(obj, key);
  if (v == nullptr) return {};
  if (!v->is_string()) return base::Fail(std::string(key) + ": expected a string, got " + typeName(*v));
  out = v->get<std::string>();
  return {};
}

base::Status readInt64(const nlohmann::json& obj, const char* key, int64_t& out) {
  const nlohmann::json* v = member(obj, key);
  if (v == nullptr) return {};
  if (v->is_number_integer() && !(v->is_number_unsigned() && v->get<uint64_t>() > INT64_MAX)) {
    out = v->get<int64_t>();
    return {};
  }
  return base::Fail(std::string(key) + ": expected an integer, got " + (v->is_number() ? v->dump() : typeName(*v)));
}

base::Status readStringMap(const nlohmann::json& obj, const char* key,
                           std::optional<std::map<std::string, std::string>>& out) {
  const nlohmann::json* v = member(obj, key);
  if (v == nullptr) return {};
  if (!v->is_object()) return base::Fail(std::string(key) + ": expected an object, got " + typeName(*v));
  std::map<std::string, std::string> values;
  for (const auto& [name, item] : v->items()) {
    if (item.is_null()) continue;
    if (!item.is_string()) {
      return base::Fail(std::string(key) + "." + name + ": expected a string, got " + typeName(item));
    }
    values[name] = item.get<std::string>();
  }
  out = std::move(values);
  return {};
}

}  // namespace quarn::auth
