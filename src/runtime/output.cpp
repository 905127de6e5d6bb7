#include "runtime/output.h"

#include <algorithm>
#include <map>
#include <set>

namespace quarn::runtime {
namespace {

enum class Kind { kTable, kJSON, kYAML, kRaw };

const std::map<std::string, Kind>& registry() {
  static const std::map<std::string, Kind> r = {{"", Kind::kTable},    {"table", Kind::kTable}, {"json", Kind::kJSON},
                                                {"yaml", Kind::kYAML}, {"yml", Kind::kYAML},    {"raw", Kind::kRaw}};
  return r;
}

const std::set<std::string>& aliases() {
  static const std::set<std::string> a = {"yml"};
  return a;
}

}  // namespace

std::vector<std::string> FormatterNames() {
  std::vector<std::string> names;
  for (const char* preferred : {"table", "json", "yaml", "raw"}) {
    if (registry().contains(preferred)) names.emplace_back(preferred);
  }
  std::vector<std::string> extras;
  for (const auto& [name, kind] : registry()) {
    if (name.empty() || aliases().contains(name)) continue;
    if (std::find(names.begin(), names.end(), name) == names.end()) extras.push_back(name);
  }
  names.insert(names.end(), extras.begin(), extras.end());
  return names;
}

}  // namespace quarn::runtime
