#include "kelpa/metadata.h"

#include "base/json.h"
#include "base/path.h"
#include "kelpa/host_paths.h"
#include "kelpa/small_file.h"

namespace kelpa {
namespace {

using nlohmann::json;

bool readText(const json& doc, const char* key, std::string& out) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool decode(const json& doc, Metadata& m) {
  if (doc.is_null()) return true;
  if (!doc.is_object()) return false;
  if (auto it = doc.find("schemaVersion"); it != doc.end() && !it->is_null()) {
    if (!it->is_number_integer()) return false;
    m.schema_version = it->get<int64_t>();
  }
  if (!readText(doc, "appId", m.app_id) || !readText(doc, "skillName", m.skill_name) ||
      !readText(doc, "source", m.source) || !readText(doc, "hash", m.hash) || !readText(doc, "sourceId", m.source_id) ||
      !readText(doc, "version", m.version)) {
    return false;
  }
  auto prov = doc.find("provenance");
  if (prov == doc.end() || prov->is_null()) return true;
  if (!prov->is_object()) return false;
  for (const auto& [key, value] : prov->items()) {
    if (!value.is_string()) return false;
    m.provenance[key] = value.get<std::string>();
  }
  return true;
}

}  // namespace

MetadataRead readMetadata(const std::string& dir) {
  MetadataRead out;
  out.exists = exists(dir);
  if (!out.exists) return out;
  auto text = readSmallRegularFile(quarn::base::JoinPath({dir, kMetadataFile}), kMetadataSizeLimit);
  if (!text) return out;
  auto doc = quarn::base::ParseJson(*text);
  out.parsed = doc && decode(*doc, out.metadata);
  if (!out.parsed) out.metadata = {};
  return out;
}

std::string metadataText(const Metadata& m) {
  nlohmann::ordered_json doc;
  doc["schemaVersion"] = m.schema_version;
  doc["appId"] = m.app_id;
  doc["skillName"] = m.skill_name;
  doc["source"] = m.source;
  doc["hash"] = m.hash;
  if (!m.source_id.empty()) doc["sourceId"] = m.source_id;
  if (!m.version.empty()) doc["version"] = m.version;
  if (!m.provenance.empty()) {
    nlohmann::ordered_json prov = nlohmann::ordered_json::object();
    for (const auto& [key, value] : m.provenance) prov[key] = value;
    doc["provenance"] = std::move(prov);
  }
  return quarn::base::WriteJsonIndented(doc);
}

quarn::base::Status writeMetadata(Disk& disk, const std::string& dir, Metadata metadata) {
  metadata.schema_version = 1;
  if (metadata.source.empty()) metadata.source = "bundled";
  return disk.WriteFile(quarn::base::JoinPath({dir, kMetadataFile}), metadataText(metadata), 0644);
}

}  // namespace kelpa
