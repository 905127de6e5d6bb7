#include "catalog/catalog_capabilities.h"

#include <algorithm>

#include "base/text.h"
#include "catalog/catalog.h"

namespace quarn::catalog {

std::vector<std::string> normalizeCapabilities(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& raw : names) {
    std::string name(base::TrimSpace(raw));
    if (name.empty() || std::find(out.begin(), out.end(), name) != out.end()) continue;
    out.push_back(std::move(name));
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> capabilitiesFromAnnotation(const cli::Command* cmd) {
  if (cmd == nullptr) return {};
  auto value = cmd->Annotation(kCatalogCapabilitiesAnnotation);
  if (!value || value->empty()) return {};
  return base::Split(*value, ",");
}

void AttachCapability(cli::Command* cmd, std::string_view name) {
  if (cmd == nullptr || name.empty()) return;
  std::vector<std::string> names = capabilitiesFromAnnotation(cmd);
  names.emplace_back(name);
  cmd->SetAnnotation(std::string(kCatalogCapabilitiesAnnotation), base::Join(normalizeCapabilities(names), ","));
}

std::vector<std::string> Capabilities(const cli::Command* cmd) {
  return normalizeCapabilities(capabilitiesFromAnnotation(cmd));
}

}  // namespace quarn::catalog
