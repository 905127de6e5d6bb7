#include "kelpa/host.h"

#include "base/json.h"
#include "base/read_file.h"

extern const std::string_view kKelpaHostRegistry;

namespace kelpa {
namespace {

using nlohmann::json;
using quarn::base::Fail;
using quarn::base::Result;

// Decodes the documented keys of one object; a missing or null key leaves the field empty,
// unknown keys are ignored. `where` names the object in messages ("hosts[3]").
class Fields {
 public:
  Fields(const json& obj, std::string where) : obj_(obj), where_(std::move(where)) {}

  bool Text(const char* key, std::string& out) {
    const json* v = find(key);
    if (v == nullptr) return true;
    if (!v->is_string()) return wrong(key, "a string");
    out = v->get<std::string>();
    return true;
  }
  bool List(const char* key, std::vector<std::string>& out) {
    const json* v = find(key);
    if (v == nullptr) return true;
    if (!v->is_array()) return wrong(key, "a list of strings");
    for (const json& item : *v) {
      if (!item.is_string()) return wrong(key, "a list of strings");
      out.push_back(item.get<std::string>());
    }
    return true;
  }
  bool Integer(const char* key) {
    const json* v = find(key);
    return v == nullptr || v->is_number_integer() || wrong(key, "an integer");
  }
  [[nodiscard]] const std::string& Problem() const { return problem_; }

 private:
  const json* find(const char* key) const {
    auto it = obj_.find(key);
    return it == obj_.end() || it->is_null() ? nullptr : &*it;
  }
  bool wrong(const char* key, const char* want) {
    problem_ = where_ + (where_.empty() ? "" : ".") + key + " is not " + want;
    return false;
  }
  const json& obj_;
  std::string where_;
  std::string problem_;
};

Result<std::vector<Host>> decodeHostSpec(std::string_view text, const std::string& name) {
  const auto problem = [&](const std::string& what) { return Fail("host registry " + name + ": " + what); };
  auto doc = quarn::base::ParseJson(text);
  if (!doc) return problem(doc.error().Message());
  if (!doc->is_object()) return problem("the document is not an object");
  Fields top(*doc, "");
  std::string schema;
  if (!top.Text("$schema", schema) || !top.Integer("schemaVersion")) return problem(top.Problem());
  std::vector<Host> hosts;
  auto list = doc->find("hosts");
  if (list == doc->end() || list->is_null()) return hosts;
  if (!list->is_array()) return problem("hosts is not a list");
  for (size_t i = 0; i < list->size(); ++i) {
    const json& item = (*list)[i];
    const std::string where = "hosts[" + std::to_string(i) + "]";
    if (!item.is_object()) return problem(where + " is not an object");
    Fields f(item, where);
    Host h;
    if (!f.Text("id", h.id) || !f.Text("displayName", h.display_name) || !f.List("aliases", h.aliases) ||
        !f.List("projectSkillsDirs", h.project_skills_dirs) || !f.List("userSkillsDirs", h.user_skills_dirs) ||
        !f.List("detect", h.detect) || !f.Text("status", h.status) || !f.List("notes", h.notes)) {
      return problem(f.Problem());
    }
    hosts.push_back(std::move(h));
  }
  return hosts;
}

}  // namespace

Result<std::vector<Host>> LoadHostSpec(const std::string& path) {
  if (path.empty()) return decodeHostSpec(kKelpaHostRegistry, "(built in)");
  auto text = quarn::base::ReadFile(path);
  if (!text) return std::unexpected(text.error());
  return decodeHostSpec(*text, path);
}

ResolvedHosts ResolveHosts(std::string_view mode, const std::vector<std::string>& ids, const std::vector<Host>& hosts) {
  ResolvedHosts out;
  if (mode == "*") {
    out.hosts = hosts;
    return out;
  }
  if (mode.empty() || mode == "auto") return out;
  // Ids and aliases in registry order; a later host's key replaces an earlier one.
  std::map<std::string_view, const Host*> index;
  for (const Host& h : hosts) {
    index[h.id] = &h;
    for (const std::string& alias : h.aliases) index[alias] = &h;
  }
  for (const std::string& id : ids) {
    auto it = index.find(id);
    if (it == index.end()) {
      out.errors.push_back({.agent = id, .reason = "unknown-host"});
      continue;
    }
    const Host& h = *it->second;
    bool seen = false;
    for (const Host& have : out.hosts) seen = seen || have.id == h.id;
    if (!seen) out.hosts.push_back(h);
  }
  return out;
}

std::map<std::string, Host, std::less<>> hostsByID(const std::vector<Host>& hosts) {
  std::map<std::string, Host, std::less<>> out;
  for (const Host& h : hosts) out[h.id] = h;
  return out;
}

std::vector<std::string> hostIDList(const std::vector<Host>& hosts) {
  std::vector<std::string> out;
  for (const Host& h : hosts) out.push_back(h.id);
  return out;
}

}  // namespace kelpa
