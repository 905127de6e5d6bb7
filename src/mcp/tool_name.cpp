#include "mcp/tool_name.h"

#include <fmt/format.h>

#include <cstdint>

namespace quarn::mcp {
namespace {

bool allowed(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// FNV-1a: stable across builds and machines, which a name must be.
std::uint32_t hash(const std::string& text) {
  std::uint32_t h = 2166136261u;
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

std::string ToolName(const std::vector<std::string>& path) {
  std::string name;
  for (const std::string& word : path) {
    if (!name.empty()) name += '_';
    for (const char c : word) name += allowed(c) ? c : '_';
  }
  if (name.size() <= kMaxToolName) return name;
  return fmt::format("{}_{:08x}", name.substr(0, kMaxToolName - 9), hash(name));
}

}  // namespace quarn::mcp
