#include "tools/gen/list_shape.h"

#include <algorithm>
#include <array>

namespace telvio::gen {
namespace {

using quarn::operation::SchemaSpec;

// Names under which a list's envelope carries the token of the page after it.
constexpr std::array<std::string_view, 2> kNextTokenNames = {"nextCursor", "next_cursor"};

bool isObjectList(const SchemaSpec& s) { return s.type == "array" && s.items && !s.items->properties.empty(); }

std::string join(std::string_view parent, std::string_view name) {
  return parent.empty() ? std::string(name) : std::string(parent) + "." + std::string(name);
}

// The shape of the array `name` inside the object `parent` found at `parent_path`.
ListShape shapeIn(const SchemaSpec& parent, std::string_view parent_path, const std::string& name) {
  ListShape shape{join(parent_path, name), parent.properties.at(name).items.get(), ""};
  for (std::string_view token : kNextTokenNames) {
    auto it = parent.properties.find(std::string(token));
    if (it != parent.properties.end() && it->second.type == "string") {
      shape.next_token = join(parent_path, token);
      break;
    }
  }
  return shape;
}

}  // namespace

ListShape FindList(const SchemaSpec& response) {
  auto data = response.properties.find("data");
  if (data == response.properties.end()) return {};
  if (isObjectList(data->second)) return shapeIn(response, "", "data");
  if (data->second.properties.contains("id")) return {};
  const std::string* found = nullptr;
  for (const auto& [name, member] : data->second.properties) {
    if (!isObjectList(member)) continue;
    if (found != nullptr) return {};
    found = &name;
  }
  return found == nullptr ? ListShape{} : shapeIn(data->second, "data", *found);
}

quarn::base::Result<ListShape> ListAt(const SchemaSpec& response, std::string_view path) {
  if (path.empty()) return ListShape{};
  const size_t last = path.rfind('.');
  const std::string_view parent_path = last == std::string_view::npos ? "" : path.substr(0, last);
  const std::string name(last == std::string_view::npos ? path : path.substr(last + 1));
  const SchemaSpec* parent = &response;
  for (size_t from = 0; parent != nullptr && from < parent_path.size();) {
    const size_t dot = std::min(parent_path.find('.', from), parent_path.size());
    auto it = parent->properties.find(std::string(parent_path.substr(from, dot - from)));
    parent = it == parent->properties.end() ? nullptr : &it->second;
    from = dot + 1;
  }
  if (parent == nullptr || !parent->properties.contains(name) || !isObjectList(parent->properties.at(name))) {
    return quarn::base::Fail(std::string(path) + " is not an array of objects in the response");
  }
  return shapeIn(*parent, parent_path, name);
}

}  // namespace telvio::gen
